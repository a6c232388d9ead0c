// The window tests are one program that holds every Qt Test class: a file
// names its class with WEXPAN_QTEST_CLASS(Class) where a program of its own
// would say QTEST_MAIN(Class), and
//
//   wexpan_ui_tests MainWindowTest [Qt Test options]   runs that class;
//   wexpan_ui_tests                                    runs every class in turn.
//
// A named class runs alone in the process, as it would in a program of its
// own; the exit status is the number of failed test functions.
#pragma once

#include <QObject>
#include <memory>

namespace wexpan::test {

using QtTestMaker = std::unique_ptr<QObject> (*)();

// Adds the class `name`, made by `make`, to the program's classes; returns
// true, for the static variable that WEXPAN_QTEST_CLASS sets with it.
bool AddQtTestClass(const char* name, QtTestMaker make);

}  // namespace wexpan::test

#define WEXPAN_QTEST_CLASS(Class)                                    \
  [[maybe_unused]] static const bool wexpanQtTestClassAdded##Class = \
      ::wexpan::test::AddQtTestClass(                                \
          #Class, []() -> std::unique_ptr<QObject> { return std::make_unique<Class>(); });
