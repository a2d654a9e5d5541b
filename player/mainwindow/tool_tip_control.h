// The tooltips of the window's transport controls: one text per control,
// shown by Qt's own tooltip machinery while the control is active.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <vector>

class ToolTipControl {
  public:
    void Create(QWidget* owner) { m_owner = owner; }
    // Inactive tips are kept but not shown.
    void Activate(bool active);
    void AddTool(QWidget* control, const QString& text);
    // The registered text of `control`, empty when it has none.
    QString Text(const QWidget* control) const;

  private:
    struct Tool {
        QPointer<QWidget> control;
        QString text;
    };
    void Apply(const Tool& tool) const;

    QPointer<QWidget> m_owner;
    bool m_active = false;
    std::vector<Tool> m_tools;
};
