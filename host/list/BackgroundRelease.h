#pragma once

#include <memory>

// Drops `object` on a thread of its own: the last reference to a million-row recordset takes
// tens of milliseconds to free, which the user-interface thread should not spend. The thread
// is joined at exit, after what it was given has gone. Objects that others still reference
// live on with them.
void releaseInBackground(std::shared_ptr<const void> object);
