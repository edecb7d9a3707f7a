#pragma once

// Marks a text this Qt-free code shows as one the user-interface translation replaces: the
// translation tools find it by this macro, and the Qt code that shows it translates it in
// `scope`. The same definition as Qt's, so the two may meet in one file.
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(scope, x) x
#endif
