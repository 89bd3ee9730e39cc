#pragma once

#include <QLoggingCategory>

// One category per backend, for answering a report of a paste that did not arrive: each grab,
// paste and activation step is traced at debug level, which is off unless asked for, e.g.
//   QT_LOGGING_RULES="quillbox.*.debug=true" quillbox
Q_DECLARE_LOGGING_CATEGORY(traceX11)
Q_DECLARE_LOGGING_CATEGORY(traceWayland)
Q_DECLARE_LOGGING_CATEGORY(tracePortal)
Q_DECLARE_LOGGING_CATEGORY(traceWindows)
