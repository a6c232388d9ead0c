/*
 * Builds the Add Pattern box and counts its matches in the background. Each edit bumps a
 * generation number and restarts a short single-shot timer. When the timer fires, StartCount hands
 * the text to countText on the global thread pool. The result comes back through a call queued on
 * the application object, and ShowCount writes it only if no edit has happened since that count
 * began.
 */
#include "dialogs/pattern_dialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

#include "qt_base/text_codec.h"

namespace wexpan {

PatternDialog::PatternDialog(std::function<std::string(const std::string&)> countText,
                             QWidget* parent)
    : QDialog(parent),
      countText_(std::move(countText)),
      pattern_(new QLineEdit(this)),
      count_(new QLabel(this)),
      pause_(new QTimer(this)) {
  setObjectName(QStringLiteral("AddPattern"));
  setWindowTitle(QStringLiteral("Add Pattern"));
  auto* prompt = new QLabel(
      QStringLiteral("&Pattern, such as **/*.html; a line that begins with ! leaves pages out:"),
      this);
  // The ampersand in the prompt makes Alt+P move the focus to the pattern box.
  prompt->setBuddy(pattern_);
  pattern_->setObjectName(QStringLiteral("tbxPattern"));
  pattern_->setAccessibleName(QStringLiteral("Pattern"));
  count_->setObjectName(QStringLiteral("lblMatches"));
  count_->setTextFormat(Qt::PlainText);
  count_->setAccessibleName(QStringLiteral("Matches"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(prompt);
  layout->addWidget(pattern_);
  layout->addWidget(count_);
  layout->addWidget(buttons);

  // One walk per pause in the typing, not one per key.
  pause_->setSingleShot(true);
  pause_->setInterval(150);
  connect(pattern_, &QLineEdit::textChanged, this, [this] {
    // The generation goes up at each keystroke, not when the timer fires, so a count already
    // running is stale as soon as the text changes.
    ++generation_;
    pause_->start();
  });
  connect(pause_, &QTimer::timeout, this, &PatternDialog::StartCount);
}

void PatternDialog::StartCount() {
  // The generation and the text are copied into the task, so the pool thread reads no member of
  // the dialog. Typing "a" starts a count under generation 1; typing "b" makes it 2, so the count
  // for "a", arriving later, is dropped by ShowCount.
  const unsigned generation = generation_;
  const std::string typed = ToBytes(pattern_->text());
  QPointer<PatternDialog> dialog(this);
  QThreadPool::globalInstance()->start([dialog, generation, typed, count = countText_] {
    const QString text = ToQString(count(typed));
    // Back on the window's thread, through the application: the box may
    // have closed meanwhile.
    QMetaObject::invokeMethod(qApp, [dialog, generation, text] {
      // The QPointer is null once the dialog is destroyed, so a late count for a closed box is
      // thrown away without touching its widgets.
      if (dialog) dialog->ShowCount(generation, text);
    });
  });
}

void PatternDialog::ShowCount(unsigned generation, const QString& text) {
  if (generation == generation_) count_->setText(text);
}

}  // namespace wexpan
