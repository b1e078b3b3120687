// Tests of the key table's lookup: each press, with the modifiers held, as the game's key it is.
#include <optional>

#include <QKeyEvent>
#include <QTest>

#include "ui/key_table.h"

Q_DECLARE_METATYPE(std::optional<corvil::GameKey>)

namespace corvil::test {

class KeyTableTest : public QObject {
    Q_OBJECT

  private slots:
    void aPressIsTheGameKeyOfItsRow_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<std::optional<GameKey>>("expected");
        const Qt::KeyboardModifiers none = Qt::NoModifier;
        const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
        const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
        const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;
        const std::optional<GameKey> nothing;
        QTest::newRow("3") << int(Qt::Key_3) << none << std::optional(GameKey::Digit3);
        QTest::newRow("keypad 3") << int(Qt::Key_3) << keypad << std::optional(GameKey::Digit3);
        QTest::newRow("Alt+3") << int(Qt::Key_3) << Qt::KeyboardModifiers(Qt::AltModifier)
                               << nothing;
        QTest::newRow("Shift+Left") << int(Qt::Key_Left) << shift << std::optional(GameKey::Left);
        QTest::newRow("Ctrl+Left") << int(Qt::Key_Left) << ctrl << nothing;
        QTest::newRow("keypad Enter")
            << int(Qt::Key_Enter) << keypad << std::optional(GameKey::Check);
        QTest::newRow("Ctrl+Z") << int(Qt::Key_Z) << ctrl << std::optional(GameKey::Undo);
        QTest::newRow("Ctrl+Shift+Z")
            << int(Qt::Key_Z) << (ctrl | shift) << std::optional(GameKey::Redo);
        QTest::newRow("Ctrl+Alt+Z") << int(Qt::Key_Z) << (ctrl | Qt::AltModifier) << nothing;
        QTest::newRow("Z") << int(Qt::Key_Z) << none << nothing;
        QTest::newRow("Ctrl+Y") << int(Qt::Key_Y) << ctrl << std::optional(GameKey::Redo);
        QTest::newRow("Ctrl+0") << int(Qt::Key_0) << ctrl << std::optional(GameKey::ZoomReset);
        QTest::newRow("Ctrl+keypad -")
            << int(Qt::Key_Minus) << (ctrl | keypad) << std::optional(GameKey::ZoomOut);
        QTest::newRow("Ctrl+Shift+=")
            << int(Qt::Key_Plus) << (ctrl | shift) << std::optional(GameKey::ZoomIn);
        QTest::newRow("=") << int(Qt::Key_Equal) << none << nothing;
        QTest::newRow("Ctrl+Menu") << int(Qt::Key_Menu) << ctrl << std::optional(GameKey::Menu);
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << shift << std::optional(GameKey::Menu);
        QTest::newRow("F10") << int(Qt::Key_F10) << none << nothing;
        QTest::newRow("F1") << int(Qt::Key_F1) << none << std::optional(GameKey::Help);
        QTest::newRow("Ctrl+Shift+?")
            << int(Qt::Key_Question) << (ctrl | shift) << std::optional(GameKey::Help);
        QTest::newRow("?") << int(Qt::Key_Question) << shift << nothing;
        QTest::newRow("Ctrl+H") << int(Qt::Key_H) << ctrl << nothing;
    }
    void aPressIsTheGameKeyOfItsRow() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(std::optional<GameKey>, expected);
        const QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QCOMPARE(keys::GameKeyOf(press), expected);
    }

    // Every row is found as its own game key: no row stands behind another of the same key.
    void everyRowIsReachable() {
        for (const keys::KeyRow& row : keys::kKeys) {
            const QKeyEvent press(QEvent::KeyPress, row.key, row.modifiers);
            QVERIFY2(keys::GameKeyOf(press) == row.gameKey, row.name.data());
        }
    }
};

}  // namespace corvil::test

QTEST_MAIN(corvil::test::KeyTableTest)
#include "key_table_test.moc"
