/*
 * A dialog that shows one page's change in a ChangesView. It shows the explanation text when the
 * diff is empty and the diff through ShowDiff otherwise, closes with a single Close button, and
 * keeps the diff as given for Diff().
 */
#include "site_window/changes_window.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

#include "dialogs/changes_view.h"

namespace wexpan {

ChangesWindow::ChangesWindow(const std::string& diff, const QString& title,
                             const QString& unchanged, QWidget* parent)
    : QDialog(parent), diff_(diff), text_(new ChangesView(this)) {
  setObjectName(QStringLiteral("ChangesView"));
  setWindowTitle(title);
  text_->setObjectName(QStringLiteral("txtChanges"));
  // An empty diff means the page would not change, so the caller's reason is shown instead.
  if (diff.empty()) {
    text_->setPlainText(unchanged);
  } else {
    text_->ShowDiff(diff);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text_);
  layout->addWidget(buttons);
  resize(720, 480);
}

}  // namespace wexpan
