// Tooltips that wrap: a plain-text tooltip is one line as wide as its text,
// which for a sentence runs across the screen.
#pragma once

#include <QString>

namespace wexpan {

// `text` (plain) as a tooltip that Qt lays out as rich text, wrapped at a
// reading width; "<", "&" and the like still show as themselves.
inline QString WrappedToolTip(const QString& text) {
  return text.isEmpty() ? text
                        : QStringLiteral("<qt>") + text.toHtmlEscaped() + QStringLiteral("</qt>");
}

}  // namespace wexpan
