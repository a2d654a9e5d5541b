// Window template 130: every control of the main window with its
// identifier, kind, text and place in dialog units. Controls are created
// from it with absolute geometry; the window moves them itself on resize.
#pragma once

#include <QFont>
#include <QWidget>
#include <span>

namespace korvo::mainwindow {

// Client area of the window in dialog units.
inline constexpr int kTemplateWidth = 465;
inline constexpr int kTemplateHeight = 439;

enum class ControlKind {
    BlackFramePane,  // video pane with a black frame
    SunkenPane,      // the single large video pane
    Label,           // static text, left-aligned
    RightLabel,      // static text, right-aligned
    CenteredLabel,   // static text, centred
    CheckBox,        // automatic check box
    IconButton,      // push button showing an icon
    PushButton,      // push button showing its text
    BitmapButton,    // button drawn from two bitmaps
    Trackbar,        // horizontal slider
    DropDownList,    // combo box without an edit field
};

struct ControlTemplate {
    int id;
    ControlKind kind;
    const char* text;
    int x, y, w, h;  // dialog units
    bool disabled;
    bool hidden;
};

std::span<const ControlTemplate> Template130();

// The template's 8-point font. The layout was drawn for a narrow sans
// serif; the first installed of a few such families comes closest, the
// desktop's own family is the last resort.
QFont TemplateFont(const QFont& desktopFont);

// Creates every control of the template as a child of `client`, each named
// by its identifier, in the template's order (which is also the tab order).
void CreateTemplateControls(QWidget* client);

// The control with identifier `id` below `root`, or null.
QWidget* FindControl(const QWidget* root, int id);

}  // namespace korvo::mainwindow
