// The hidden box that holds the record of one slot, and whose rectangle is the slot. It is never
// shown, so a plain widget with a text serves where a text box would cost an editor's set-up.
#pragma once

#include <QString>
#include <QWidget>

namespace corvil {

class SlotRecordBox : public QWidget {
    Q_OBJECT

  public:
    explicit SlotRecordBox(QWidget* parent) : QWidget(parent) {}

    const QString& text() const { return text_; }
    void setText(const QString& text) { text_ = text; }

  private:
    QString text_;
};

}  // namespace corvil
