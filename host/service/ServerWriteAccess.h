#pragma once

// Whether the desktop's login may write on a PostgreSQL server, asked before any write is tried,
// so the host can say "只读" up front instead of refusing the first click.

#include "host/service/ServiceConnections.h"

// False when the role may not clear an exception (no UPDATE right on the column), the session
// is read-only (default_transaction_read_only) or the server is a standby; true when it may,
// and when the question cannot be answered (the write then says why). Raises nothing.
bool serverAllowsWrites(const DatabaseSettings &settings) noexcept;
