// File > the last five tag files opened or saved, newest first, kept in
// the program's settings from one start to the next. Each shows as "&1
// NAME" to "&5 NAME" above Exit; unused places are hidden.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <array>

class QAction;
class QMenu;

namespace wexpan {

class RecentFiles : public QObject {
  Q_OBJECT

 public:
  static constexpr int kMax = 5;

  // Puts its items into `menu` just before `before`.
  RecentFiles(QMenu* menu, QAction* before, QObject* parent = nullptr);

  // `path` becomes the newest; an older place of it goes.
  void Add(const QString& path);
  QStringList Paths() const;
  QAction* Item(int index) const { return items_.at(static_cast<std::size_t>(index)); }

 signals:
  void chosen(const QString& path);

 private:
  void Show();

  std::array<QAction*, kMax> items_{};
  QAction* separator_;
};

}  // namespace wexpan
