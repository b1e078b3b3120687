// Tests that every text of the windows shows whole: each label's and button's text, measured with
// the fonts the game uses, lies inside the part of its control that its window shows, at every
// zoom step (and, run again by CTest, at several screen scales).
#include <cmath>

#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include "core/texts.h"
#include "core/zoom.h"
#include "ui/GameMessageBox.h"
#include "ui/WindowZoom.h"
#include "ui/captions.h"
#include "ui/frm_Version.h"
#include "ui_test_support.h"

namespace corvil::test {

namespace {

QString Number(qreal value) {
    return QString::number(value, 'f', 2);
}

QString Describe(const QRectF& rect) {
    return QStringLiteral("%1,%2 %3x%4")
        .arg(Number(rect.x()), Number(rect.y()), Number(rect.width()), Number(rect.height()));
}

// The part of `control` that its window shows, in the control's own pixels.
QRectF ShownArea(const QWidget& control, const QRect& contents) {
    const QWidget* window = control.window();
    const QRect inWindow(control.mapTo(window, contents.topLeft()), contents.size());
    const QRect shown = inWindow.intersected(window->rect());
    return QRectF(shown.translated(-control.mapTo(window, QPoint())));
}

// What `text` in `font` covers when laid out by `alignment` inside `contents`: the ink of its
// glyphs, placed as the label places its line. A text that wraps covers its whole lines.
QRectF Covered(const QWidget& control, const QFont& font, const QRect& contents,
               Qt::Alignment alignment, bool wraps, const QString& text) {
    const QFontMetricsF metrics(font, const_cast<QWidget*>(&control));
    if (wraps) {
        return metrics.boundingRect(QRectF(contents), int(alignment) | Qt::TextWordWrap, text);
    }
    const qreal width = metrics.horizontalAdvance(text);
    const qreal height = metrics.height();
    qreal x = contents.left();
    if (alignment & Qt::AlignHCenter) {
        x += (contents.width() - width) / 2;
    } else if (alignment & Qt::AlignRight) {
        x += contents.width() - width;
    }
    qreal y = contents.top();
    if (alignment & Qt::AlignVCenter) {
        y += (contents.height() - height) / 2;
    } else if (alignment & Qt::AlignBottom) {
        y += contents.height() - height;
    }
    // The painter puts the baseline on a whole pixel.
    const qreal baseline = std::floor(y + metrics.ascent() + 0.5);
    return metrics.tightBoundingRect(text).translated(x, baseline);
}

// Each text that would not show whole in `label`, said with the places that do not fit.
QStringList LabelOverflows(const QLabel& label, const QStringList& texts) {
    QStringList overflows;
    const QRect contents = label.contentsRect();
    const QRectF shown = ShownArea(label, contents);
    for (const QString& text : texts) {
        const QRectF drawn =
            Covered(label, label.font(), contents, label.alignment(), label.wordWrap(), text);
        if (!shown.contains(drawn)) {
            overflows << QStringLiteral("%1 \"%2\": drawn %3, shown %4")
                             .arg(label.objectName(), text, Describe(drawn), Describe(shown));
        }
    }
    return overflows;
}

QStringList ButtonOverflows(const QPushButton& button) {
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    const QRect contents =
        button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
    const QRectF shown = ShownArea(button, contents);
    const QRectF drawn =
        Covered(button, button.font(), contents, Qt::AlignCenter, false, button.text());
    if (shown.contains(drawn)) {
        return {};
    }
    return {QStringLiteral("%1 \"%2\": drawn %3, shown %4")
                .arg(button.objectName(), button.text(), Describe(drawn), Describe(shown))};
}

QStringList Texts(std::initializer_list<std::string_view> texts) {
    QStringList list;
    for (const std::string_view text : texts) {
        list << QtText(text);
    }
    return list;
}

// Every text each label of the main window can show.
QList<QPair<QString, QStringList>> MainWindowTexts() {
    QStringList results;  // a sum of two digits, or a difference
    for (int result = -9; result <= 17; ++result) {
        results << QString::number(result);
    }
    QList<QPair<QString, QStringList>> labels{
        {"Label1", Texts({text::kInstruction})},
        {"Label6", {"0問正解", "3/3問正解", "999問正解"}},
        {"Label5", {"3", "2", "1", "0.0", "999.9", "1000.0"}},
    };
    QStringList notices;
    for (const caption::LockTexts& texts : caption::kLockTexts) {
        if (!texts.notice.empty()) {
            notices << QtText(texts.notice);
        }
    }
    labels.append({QStringLiteral("lockNotice"), notices});
    for (int i = 0; i < kEquationCount; ++i) {
        labels.append({QStringLiteral("Label2(%1)").arg(i), Texts({text::kPlus, text::kMinus})});
        labels.append({QStringLiteral("Label3(%1)").arg(i), {QStringLiteral("＝")}});
        labels.append({QStringLiteral("Label4(%1)").arg(i), results});
    }
    return labels;
}

void Report(const QStringList& overflows) {
    QVERIFY2(overflows.isEmpty(), qPrintable(overflows.join(QStringLiteral("\n"))));
}

}  // namespace

class TextFitsTest : public QObject {
    Q_OBJECT

  private slots:
    void cleanup() { WindowZoom::Instance().SetPercent(kNormalZoom); }

    void everyTextOfTheMainWindowShowsWhole_data() { AddZoomStepRows(); }
    void everyTextOfTheMainWindowShowsWhole() {
        QFETCH(int, zoom);
        GameInTempFolder folder(QStringLiteral("[Data]\nZOOM=%1\n").arg(zoom).toStdString());
        auto form = folder.MakeForm();
        QCOMPARE(WindowZoom::Instance().percent(), zoom);  // the screen holds every step
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QStringList overflows;
        for (const auto& [name, texts] : MainWindowTexts()) {
            overflows << LabelOverflows(*Find<QLabel>(*form, name), texts);
        }
        overflows << ButtonOverflows(*Find<QPushButton>(*form, QStringLiteral("Command1")));
        Report(overflows);
    }

    void everyTextOfTheAboutBoxShowsWhole_data() { AddZoomStepRows(); }
    void everyTextOfTheAboutBoxShowsWhole() {
        QFETCH(int, zoom);
        ApplyFonts();
        WindowZoom::Instance().SetPercent(zoom);
        frm_Version about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QStringList overflows;
        for (const char* name : {"Label3", "Label2(1)", "Label1"}) {
            const auto* label = Find<QLabel>(about, QLatin1String(name));
            overflows << LabelOverflows(*label, {label->text()});
        }
        overflows << ButtonOverflows(*Find<QPushButton>(about, QStringLiteral("Command1")));
        Report(overflows);
    }

    void everyMessageShowsWholeWithRoomForItsTitle_data() { AddZoomStepRows(); }
    void everyMessageShowsWholeWithRoomForItsTitle() {
        QFETCH(int, zoom);
        GameInTempFolder folder(QStringLiteral("[Data]\nZOOM=%1\n").arg(zoom).toStdString());
        auto form = folder.MakeForm();
        QCOMPARE(WindowZoom::Instance().percent(), zoom);  // the screen holds every step
        // The daily attack's ends, the longest of each kind, with their copy button.
        const QString line = QStringLiteral("Corvil 今日のﾀｲﾑｱﾀｯｸ 2027-12-31 999.9秒");
        const struct {
            QString message;
            QString copyLine;
        } messages[] = {
            {QtText(text::kTimeUp), {}},
            {QStringLiteral("新記録！：999.9秒"), {}},
            {QStringLiteral("今回の記録：999.9秒"), {}},
            {QStringLiteral("新記録！：-.5秒"), {}},
            {QStringLiteral("今日のﾀｲﾑｱﾀｯｸ 2027-12-31、今回の記録：999.9秒、365日連続"), line},
            {QStringLiteral("今日のﾀｲﾑｱﾀｯｸ 2027-12-31 再挑戦、今回の記録：999.9秒"), line},
            {QStringLiteral("時間切れです、今日のﾀｲﾑｱﾀｯｸ 2027-12-31、連続記録なし"), line},
        };
        for (const auto& [message, copyLine] : messages) {
            GameMessageBox box(message, form.get(), copyLine);
            QCOMPARE(box.copyButton() != nullptr, !copyLine.isEmpty());
            box.show();
            QVERIFY(QTest::qWaitForWindowExposed(&box));
            QCOMPARE(box.windowTitle(), QStringLiteral("Corvil"));
            // At the windows' zoom, as the rest of the game.
            QCOMPARE(box.font().pointSizeF(), 9.0 * zoom / 100);
            QVERIFY2(box.width() >= GameMessageBox::WidthForTitle(box),
                     qPrintable(QStringLiteral("%1 wide, the title needs %2")
                                    .arg(box.width())
                                    .arg(GameMessageBox::WidthForTitle(box))));
            QStringList overflows =
                LabelOverflows(*Find<QLabel>(box, QStringLiteral("qt_msgbox_label")), {message});
            for (QPushButton* button : box.findChildren<QPushButton*>()) {
                overflows << ButtonOverflows(*button);
            }
            Report(overflows);
        }
    }

  private:
};

}  // namespace corvil::test

QTEST_MAIN(corvil::test::TextFitsTest)
#include "text_fits_test.moc"
