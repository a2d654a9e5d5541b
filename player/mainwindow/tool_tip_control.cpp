/*
 * Keeps one text per registered control and sets it as the widget's own tooltip, or an empty
 * string while inactive, so switching only reapplies the list.
 */
#include "player/mainwindow/tool_tip_control.h"

void ToolTipControl::Activate(bool active) {
    m_active = active;
    for (const Tool& tool : m_tools) Apply(tool);
}

void ToolTipControl::AddTool(QWidget* control, const QString& text) {
    if (!control) return;
    m_tools.push_back({control, text});
    Apply(m_tools.back());
}

QString ToolTipControl::Text(const QWidget* control) const {
    for (const Tool& tool : m_tools)
        if (tool.control == control) return tool.text;
    return QString();
}

void ToolTipControl::Apply(const Tool& tool) const {
    // The guarded pointer turns null once its widget is destroyed, so such entries are skipped.
    if (tool.control) tool.control->setToolTip(m_active ? tool.text : QString());
}
