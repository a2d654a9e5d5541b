#include "player/controls/xtip_combo_box.h"

CXTipComboBox::CXTipComboBox(QWidget* parent) : QComboBox(parent) {}
