// The About box: the program's icon, name, version and a one-line notice.
#pragma once

#include <QDialog>

namespace corvil {

class frm_Version : public QDialog {
    Q_OBJECT

  public:
    frm_Version();

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace corvil
