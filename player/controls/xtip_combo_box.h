// The file-list combo box. Recording paths are often wider than the control;
// the tooltip that shows a clipped entry whole joins this class later, until
// then it behaves as a plain drop-down list.
#pragma once

#include <QComboBox>

class CXTipComboBox : public QComboBox {
  public:
    explicit CXTipComboBox(QWidget* parent = nullptr);
};
