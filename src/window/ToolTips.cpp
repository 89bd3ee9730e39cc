#include "window/ToolTips.h"

#include "common/DisplayText.h"
#include "snippets/SnippetModel.h"
#include "texts/TextTables.h"
#include "window/ButtonMap.h"
#include "window/DialogState.h"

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

bool ToolTips::ToolTipsAvailable() const
{
    return m_view != nullptr && m_dialog.mainWindow != 0;
}

void ToolTips::RefreshSnippetToolTip(int slot)
{
    if (slot < 1 || slot > 50 || !ToolTipsAvailable())
        return;
    const int controlId = NumberButtonId(slot);
    if (controlId == 0)
        return;
    // Setting a tip replaces the previous one, so each button keeps at most one.
    m_view->setToolTip(controlId, SnippetToolTipText(m_snippets.slot(slot)));
}

void ToolTips::RebuildFixedToolTips()
{
    if (!ToolTipsAvailable())
        return;
    const auto& controls = FixedToolTipControls();
    for (int k = 0; k < FixedToolTipCount; ++k) {
        // A table shorter than the controls leaves the rest as they are.
        if (k >= m_texts.active.ToolTipTable.size())
            return;
        m_view->setToolTip(controls[size_t(k)], m_texts.toolTip(k));
    }
}

void ToolTips::CreateAllToolTips()
{
    for (int n = 1; n <= 50; ++n)
        RefreshSnippetToolTip(n);
    RebuildFixedToolTips();
}
