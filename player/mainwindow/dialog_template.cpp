/*
 * Turns a constant table of controls into the widgets of the main window. CreateTemplateControls
 * walks the table once; for each row CreateControl converts dialog units to pixels, builds the
 * widget for its kind, then sets its name, enabled state and visibility. The object name is the
 * row's identifier in decimal, and FindControl later looks for exactly that string, so an
 * identifier used twice would leave one of the two controls out of reach.
 */
#include "player/mainwindow/dialog_template.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QLabel>
#include <QProxyStyle>
#include <QSlider>

#include "player/controls/xtip_combo_box.h"
#include "player/mainwindow/control_ids.h"
#include "player/mainwindow/dialog_units.h"
#include "player/mainwindow/icon_buttons.h"
#include "player/mainwindow/video_pane.h"

namespace korvo::mainwindow {
namespace {

using K = ControlKind;

// The single pane comes after the quad panes it overlaps, so that shown
// alone it lies above them.
// clang-format off
constexpr ControlTemplate kTemplate130[] = {
    {QuadPane(0), K::BlackFramePane, "",       20,   1, 213, 190, false, false},
    {QuadPane(1), K::BlackFramePane, "",      233,   1, 213, 190, false, false},
    {QuadPane(2), K::BlackFramePane, "",       20, 191, 213, 190, false, false},
    {QuadPane(3), K::BlackFramePane, "",      233, 191, 213, 190, false, false},
    {kIdcSinglePane, K::SunkenPane, "",       20,   1, 426, 380, false, false},
    {kIdcFirstPaneLabel, K::CenteredLabel, "1",      10,   1,  10,   8, false, false},
    {kIdcFirstPaneLabel + 1, K::CenteredLabel, "2",     446,   1,  10,   8, false, false},
    {kIdcFirstPaneLabel + 2, K::CenteredLabel, "3",      10, 191,  10,   8, false, false},
    {kIdcFirstPaneLabel + 3, K::CenteredLabel, "4",     446, 191,  10,   8, false, false},
    {kIdcTrackbar, K::Trackbar, "",        5, 382, 348,  15, false, false},
    // Wide enough for six significant digits ("119.967").
    {kIdcCurTime, K::RightLabel, "0.0",   355, 385,  34,   8, false, false},
    {kIdcTimeSlash, K::CenteredLabel, "/",     390, 385,   6,   8, false, false},
    {kIdcTotalTime, K::Label, "0.0",   397, 385,  34,   8, false, false},
    {kIdcTimeUnit, K::Label, "s",     432, 385,   8,   8, false, false},
    {kIdcPlay, K::IconButton, "Play",   26, 397,  26,  20, false, false},
    {kIdcPause, K::IconButton, "Pause",  56, 397,  26,  20, false, false},
    {kIdcStop, K::IconButton, "Stop",   86, 397,  26,  20, false, false},
    {kIdcPrev, K::IconButton, "Pre",   116, 397,  26,  20, false, false},
    {kIdcNext, K::IconButton, "Next",  146, 397,  26,  20, false, false},
    {kIdcRotateRight, K::IconButton, "Right", 176, 397,  26,  20, false, false},
    {kIdcRotateLeft, K::IconButton, "Left",  204, 397,  26,  20, false, false},
    {kIdcLoad, K::PushButton, "Load",  259, 398,  29,  19, false, false},
    {kIdcReplay, K::PushButton, "Replay",289, 398,  29,  19, false, false},
    {kIdcAudio, K::CheckBox, "Audio", 339, 403,  30,  10, true,  false},
    {ChannelBox(0), K::CheckBox, "1",     370, 403,  16,  10, true,  false},
    {ChannelBox(1), K::CheckBox, "2",     386, 403,  16,  10, true,  false},
    {ChannelBox(2), K::CheckBox, "3",     402, 403,  16,  10, true,  false},
    {ChannelBox(3), K::CheckBox, "4",     418, 403,  16,  10, true,  false},
    {kIdcPlayList, K::BitmapButton, "",      423, 415,  25,  20, true,  true},
    {kIdcFileNumber, K::Label, "",       26, 423,  12,   8, false, false},
    {kIdcFileCount, K::Label, "",       40, 423,  12,   8, false, false},
    {kIdcFileCombo, K::DropDownList, "",       54, 420, 263,  82, false, false},
    {kIdcStart, K::PushButton, "Start", 319, 420,  25,  14, false, false},
    {kIdcDelete, K::PushButton, "Del",   345, 420,  25,  14, false, false},
    // Not in the recorder's own window: mute and volume, where users look
    // for them, beside the transport row and below the channel boxes.
    {kIdcMute, K::IconButton, "Mute",  232, 397,  24,  20, false, false},
    {kIdcVolume, K::Trackbar, "",      372, 421,  50,  12, false, false},
};
// clang-format on

// Check boxes as narrow as the template's need the box and its text close
// together.
class CompactCheckStyle : public QProxyStyle {
  public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        // The narrowest boxes are 16 units, which is 24 pixels, for the indicator, this gap and
        // one digit. Other metrics come from the underlying style.
        if (metric == PM_CheckBoxLabelSpacing) return 3;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// Needs the pixel rectangle, unlike the other kinds, because the rectangle's height is split
// between the closed box and the number of rows in its opened list.
QWidget* MakeDropDownList(QWidget* parent, const QRect& rect) {
    auto* combo = new CXTipComboBox(parent);
    combo->view()->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    combo->view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The template's height includes the opened list; the closed box keeps
    // the height of its font.
    const int closed = combo->sizeHint().height();
    // The list gets what the closed box leaves, in whole text lines. The template's 82 units are
    // 133 pixels; with a closed box of 22 and lines of 13 that is 111 / 13, so 8 rows. The inner
    // qMax prevents a division by zero, and the outer one keeps at least one row when the
    // rectangle is lower than the box.
    const int rows = qMax(1, (rect.height() - closed) / qMax(1, combo->fontMetrics().height()));
    combo->setMaxVisibleItems(rows);
    combo->setGeometry(rect.x(), rect.y(), rect.width(), closed);
    return combo;
}

// Builds the bare widget; CreateControl adds place, name and state. A new kind needs its own case
// here, since falling out of the switch returns null and CreateControl uses the result without a
// check.
QWidget* MakeWidget(const ControlTemplate& t, QWidget* parent) {
    const QString text = QString::fromLatin1(t.text);
    switch (t.kind) {
        case K::BlackFramePane:
            return new VideoPane(VideoPane::Edge::Black, parent);
        case K::SunkenPane:
            return new VideoPane(VideoPane::Edge::Sunken, parent);
        case K::Label:
            return new QLabel(text, parent);
        case K::RightLabel: {
            auto* label = new QLabel(text, parent);
            // The current time ends at unit 389, just before the slash at 390, so right alignment
            // keeps its last digit beside the slash while longer numbers grow to the left.
            label->setAlignment(Qt::AlignRight | Qt::AlignTop);
            return label;
        }
        case K::CenteredLabel: {
            auto* label = new QLabel(text, parent);
            label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            return label;
        }
        case K::CheckBox:
            return new QCheckBox(text, parent);
        case K::IconButton:
            return new IconPushButton(text, parent);
        case K::PushButton: {
            auto* button = new QPushButton(text, parent);
            // Inside a dialog a push button is auto-default unless told otherwise, and Enter could
            // then press it.
            button->setAutoDefault(false);
            return button;
        }
        case K::BitmapButton:
            return new BitmapButton(parent);
        case K::Trackbar:
            return new QSlider(Qt::Horizontal, parent);
        case K::DropDownList:
            return nullptr;  // made with its geometry
    }
    return nullptr;
}

QWidget* CreateControl(const ControlTemplate& t, QWidget* parent) {
    // The trackbar's 5, 382, 348, 15 units become x 8, y 621, width 522 and height 24 in pixels.
    const QRect rect = DialogRectToPixels(t.x, t.y, t.w, t.h);
    QWidget* control = nullptr;
    // The combo box sets its own geometry. Giving it the full rectangle as the others get would
    // stretch the closed box over the space meant for its opened list.
    if (t.kind == K::DropDownList) {
        control = MakeDropDownList(parent, rect);
    } else {
        control = MakeWidget(t, parent);
        control->setGeometry(rect);
    }
    control->setObjectName(QString::number(t.id));
    control->setEnabled(!t.disabled);
    // An explicit hide is remembered by Qt, so the control stays hidden when its parent is shown;
    // it needs its own show call to appear.
    if (t.hidden) control->hide();
    return control;
}

}  // namespace

// The span refers to the constant table itself, which lives as long as the program, so callers may
// keep it.
std::span<const ControlTemplate> Template130() {
    return kTemplate130;
}

QFont TemplateFont(const QFont& desktopFont) {
    QFont font = desktopFont;
    // Qt tries the families in this order. Only family and size are replaced; weight, style and
    // other attributes still come from the desktop font.
    font.setFamilies({"Tahoma", "Microsoft Sans Serif", "Liberation Sans", "Arimo", "Arial",
                      "Nimbus Sans", desktopFont.family()});
    font.setPointSize(8);
    return font;
}

void CreateTemplateControls(QWidget* client) {
    auto* checkStyle = new CompactCheckStyle;
    // QWidget::setStyle takes no ownership, so the client owns the one style object that the check
    // boxes share.
    checkStyle->setParent(client);
    for (const ControlTemplate& t : kTemplate130) {
        QWidget* control = CreateControl(t, client);
        if (t.kind == K::CheckBox) control->setStyle(checkStyle);
    }
}

// The search goes through all levels below the root, so a control is still found after being moved
// into a nested container. A null root gives null.
QWidget* FindControl(const QWidget* root, int id) {
    return root ? root->findChild<QWidget*>(QString::number(id)) : nullptr;
}

}  // namespace korvo::mainwindow
