#include "platform/Trace.h"

// Debug messages off by default; warnings and information as usual.
Q_LOGGING_CATEGORY(traceX11, "quillbox.x11", QtInfoMsg)
Q_LOGGING_CATEGORY(traceWayland, "quillbox.wayland", QtInfoMsg)
Q_LOGGING_CATEGORY(tracePortal, "quillbox.portal", QtInfoMsg)
Q_LOGGING_CATEGORY(traceWindows, "quillbox.windows", QtInfoMsg)
