// The benchmark's reference program: a bare Qt Widgets window the size of the game's, with a
// Japanese label, ten coloured labels and a button.
#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("IPAPGothic"), 9));

    QWidget window;
    window.setWindowTitle(QStringLiteral("reference"));
    window.setFixedSize(295, 124);

    auto* label =
        new QLabel(QStringLiteral("0～9の全ての数字を使って計算を成立させてください"), &window);
    label->setGeometry(8, 0, 289, 17);

    for (int i = 0; i < 10; ++i) {
        auto* tile = new QLabel(QString::number(i), &window);
        tile->setAutoFillBackground(true);
        QPalette palette = tile->palette();
        palette.setColor(QPalette::Window, QColor::fromHsv(36 * i, 160, 230));
        tile->setPalette(palette);
        tile->setGeometry(8 + 24 * i, 16, 17, 17);
    }

    auto* button = new QPushButton(QStringLiteral("チェック"), &window);
    button->setGeometry(230, 90, 57, 25);

    window.show();
    return QApplication::exec();
}
