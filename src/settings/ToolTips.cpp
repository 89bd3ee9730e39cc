#include "settings/ToolTips.h"

#include "common/ButtonMap.h"
#include "common/DisplayText.h"
#include "common/Program.h"

const std::array<int, FixedToolTipCount>& FixedToolTipControls()
{
    static const std::array<int, FixedToolTipCount> controls{
        ArrowButtonId(1), ArrowButtonId(25), ArrowButtonId(26), ArrowButtonId(50), ctl::Up,
        ctl::Down,        ctl::Insert,       ctl::Replace,      ctl::Save,         ctl::StopInfo,
        ctl::Top,         ctl::Select,       ctl::ClearInfo,    ctl::Language,     ctl::AltGr,
    };
    return controls;
}

QString SnippetToolTipText(const QString& slotText)
{
    // The markers only lengthen the text, so the slot's first DisplayLength + 1 characters
    // are all a tip can show: a huge snippet costs no more than a short one.
    QString text = slotText.left(DisplayLength + 1);
    text.replace(QLatin1Char('\r'), QStringLiteral("<CarriageReturn>"));
    text.replace(QLatin1Char('\n'), QStringLiteral("<LineFeed>"));
    return CutForDisplay(text);
}

bool ToolTipsAvailable(const Program& program)
{
    return program.toolTips != nullptr && program.dialog.mainWindow != 0;
}

void RefreshSnippetToolTip(Program& program, int slot)
{
    if (slot < 1 || slot > 50 || !ToolTipsAvailable(program))
        return;
    const int controlId = NumberButtonId(slot);
    if (controlId == 0)
        return;
    // Setting a tip replaces the previous one, so each button keeps at most one.
    program.toolTips->setToolTip(controlId, SnippetToolTipText(program.snippets.slot(slot)));
}

void RebuildFixedToolTips(Program& program)
{
    if (!ToolTipsAvailable(program))
        return;
    const auto& controls = FixedToolTipControls();
    for (int k = 0; k < FixedToolTipCount; ++k) {
        // A table shorter than the controls leaves the rest as they are.
        if (k >= program.texts.active.ToolTipTable.size())
            return;
        program.toolTips->setToolTip(controls[size_t(k)], program.texts.toolTip(k));
    }
}

void CreateAllToolTips(Program& program)
{
    for (int n = 1; n <= 50; ++n)
        RefreshSnippetToolTip(program, n);
    RebuildFixedToolTips(program);
}
