/*
 * Wires the parts of one run together, each from the services and parts built before it.
 */
#include "program/ProgramParts.h"

// Members are built in the header's declaration order, whatever the order here: a part must be
// declared after those it takes, as `dialog` before `toolTips`.
ProgramParts::ProgramParts(Services services, const QString& appFolder)
    : services(services), folders{appFolder}, reporter(services.boxes, texts), list(snippets),
      files(folders, list, reporter, texts, services.clock, services.fileWatch),
      delivery(list, services.clipboard, reporter, texts, services.clock), windowEntry(delivery, settings),
      altGrEntry(services.input, delivery, reporter, texts, settings, services.clock),
      ownWindowEntry(services.input, delivery, reporter, texts, settings, services.monotonicClock), toolTips(snippets, texts, dialog),
      commands(folders, texts, reporter, services.desktop, files, snippets),
      tick(dialog, reporter, texts, settings, windowEntry, altGrEntry),
      recovery(folders, list, files, reporter, texts, services.clock),
      find(folders, list, files, delivery, commands, reporter, texts, services.fileWatch)
{
    // Joined only now, because `list` is built before `toolTips`.
    list.setSlotObserver(&toolTips);
}

DialogParts ProgramParts::dialogParts()
{
    // Matched by position, so the order must stay that of DialogParts.
    return {folders,        texts,    reporter,   settings, list,     files,    services.clipboard,
            services.input, delivery, altGrEntry, dialog,   toolTips, commands, tick,
            find};
}
