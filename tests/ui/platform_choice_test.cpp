// Tests of the choice between XWayland and Qt's own choice of platform in a Wayland session.
#include <cstdlib>
#include <optional>
#include <string>

#include <QTest>

#include "ui/platform_choice.h"

namespace corvil::test {

namespace {

// An environment variable's value as it was, put back when the test is done with it.
class SavedVariable {
  public:
    // Only the pointer to the name is kept, so the name must outlive the object; the tests pass
    // string literals.
    explicit SavedVariable(const char* name) : name_(name) {
        if (const char* value = std::getenv(name)) {
            // The value is copied into a string because the memory getenv points to may change
            // with a later setenv.
            value_ = value;
        }
    }
    // A copy would put the variable back a second time, when the copy itself is destroyed, so
    // copying is ruled out.
    SavedVariable(const SavedVariable&) = delete;
    SavedVariable& operator=(const SavedVariable&) = delete;
    ~SavedVariable() {
        // An empty optional means the variable was not set at all. It is then removed again and
        // not set to an empty value, since the two are different states of the environment.
        if (value_) {
            setenv(name_, value_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

  private:
    const char* name_;
    std::optional<std::string> value_;
};

// A column value: "<unset>" stands for a variable that is not set at all.
const QString kUnset = QStringLiteral("<unset>");

// The counterpart of Set: a missing variable reads as kUnset, so a missing and an empty one stay
// distinct when compared with a column.
QString Get(const char* name) {
    const char* value = std::getenv(name);
    return value ? QString::fromUtf8(value) : kUnset;
}

void Set(const char* name, const QString& value) {
    if (value == kUnset) {
        unsetenv(name);
    } else {
        setenv(name, value.toUtf8().constData(), 1);
    }
}

}  // namespace

// The table runs each case twice, first through the plain function on values and then through the
// one that reads and changes the environment. SavedVariable objects put the three variables back
// after each row, so rows do not affect one another.
class PlatformChoiceTest : public QObject {
    Q_OBJECT

  private slots:
    // The rows together pin one rule: XWayland is taken only when both display variables hold a
    // value and no platform was chosen. For example "wayland-0" and ":0" with the platform unset
    // give true and "xcb", while the same displays with "wayland" chosen give false and leave
    // "wayland" in place.
    void choice_data() {
        const QString wayland = QStringLiteral("wayland-0");
        const QString x = QStringLiteral(":0");
        const QString empty;
        QTest::addColumn<QString>("waylandDisplay");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("chosenPlatform");
        QTest::addColumn<bool>("throughXWayland");
        QTest::addColumn<QString>("platformAfter");  // QT_QPA_PLATFORM once the choice is made
        QTest::newRow("Wayland session with XWayland")
            << wayland << x << kUnset << true << QString("xcb");
        QTest::newRow("player chose Wayland")
            << wayland << x << QString("wayland") << false << QString("wayland");
        QTest::newRow("player chose X11")
            << wayland << x << QString("xcb") << false << QString("xcb");
        QTest::newRow("player chose a list")
            << wayland << x << QString("wayland;xcb") << false << QString("wayland;xcb");
        QTest::newRow("empty choice is no choice")
            << wayland << x << empty << true << QString("xcb");
        // The remaining rows each lack a usable Wayland or X display, so the platform variable
        // must come out exactly as it went in, unset or "offscreen".
        QTest::newRow("Wayland without XWayland") << wayland << kUnset << kUnset << false << kUnset;
        QTest::newRow("empty X display") << wayland << empty << kUnset << false << kUnset;
        QTest::newRow("X11 session") << kUnset << x << kUnset << false << kUnset;
        QTest::newRow("empty Wayland display") << empty << x << kUnset << false << kUnset;
        QTest::newRow("no display at all") << kUnset << kUnset << kUnset << false << kUnset;
        QTest::newRow("no display, platform chosen")
            << kUnset << kUnset << QString("offscreen") << false << QString("offscreen");
    }
    void choice() {
        QFETCH(QString, waylandDisplay);
        QFETCH(QString, display);
        QFETCH(QString, chosenPlatform);
        QFETCH(bool, throughXWayland);
        QFETCH(QString, platformAfter);
        // The old values are saved before the first Set. The destructors put them back even when a
        // failed QCOMPARE leaves the function early.
        const SavedVariable savedWayland("WAYLAND_DISPLAY");
        const SavedVariable savedDisplay("DISPLAY");
        const SavedVariable savedPlatform("QT_QPA_PLATFORM");
        Set("WAYLAND_DISPLAY", waylandDisplay);
        Set("DISPLAY", display);
        Set("QT_QPA_PLATFORM", chosenPlatform);

        // The rule on the values, and the same rule on this process's environment.
        const QByteArray waylandValue = waylandDisplay.toUtf8();
        // The byte arrays are named locals because orNull returns pointers into them, which must
        // stay valid until the call has finished.
        const QByteArray displayValue = display.toUtf8();
        const QByteArray chosenValue = chosenPlatform.toUtf8();
        // Turns kUnset into a null pointer, the form in which getenv reports a missing variable.
        // An empty value stays a pointer to an empty string.
        const auto orNull = [](const QString& text, const QByteArray& bytes) {
            return text == kUnset ? nullptr : bytes.constData();
        };
        QCOMPARE(
            RunThroughXWayland(orNull(waylandDisplay, waylandValue), orNull(display, displayValue),
                               orNull(chosenPlatform, chosenValue)),
            throughXWayland);

        // This must come after the three Set calls, as it takes its values from the environment
        // and not from arguments.
        ChooseXWaylandWhenOffered();
        QCOMPARE(Get("QT_QPA_PLATFORM"), platformAfter);
        // Only the platform variable may change; both display variables must read as they were
        // set.
        QCOMPARE(Get("WAYLAND_DISPLAY"), waylandDisplay);
        QCOMPARE(Get("DISPLAY"), display);
    }
};

}  // namespace corvil::test

// No application object is made, so no platform plugin is loaded while the rows change the
// variables that a Qt application would read at its start.
QTEST_APPLESS_MAIN(corvil::test::PlatformChoiceTest)
#include "platform_choice_test.moc"
