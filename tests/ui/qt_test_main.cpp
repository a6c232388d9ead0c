#include "qt_test_main.h"

#include <QApplication>
#include <QTest>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace wexpan::test {
namespace {

// Filled by the files' static variables before main runs; a function's
// static, so that it exists whichever file's variable comes first.
std::map<std::string, QtTestMaker>& Classes() {
  static std::map<std::string, QtTestMaker> classes;
  return classes;
}

}  // namespace

bool AddQtTestClass(const char* name, QtTestMaker make) {
  Classes().emplace(name, make);
  return true;
}

}  // namespace wexpan::test

int main(int argc, char** argv) {
  using wexpan::test::Classes;
  QApplication app(argc, argv);
  // What QTEST_MAIN sets, so that sizes in points come out the same everywhere.
  app.setAttribute(Qt::AA_Use96Dpi, true);

  // A first argument that is not an option names the class; Qt Test reads
  // the rest.
  const bool named = argc > 1 && argv[1][0] != '-';
  std::vector<char*> options{argv[0]};
  options.insert(options.end(), argv + (named ? 2 : 1), argv + argc);
  if (named && Classes().count(argv[1]) == 0) {
    std::fprintf(stderr, "no test class %s; the classes are:\n", argv[1]);
    for (const auto& [name, make] : Classes()) std::fprintf(stderr, "  %s\n", name.c_str());
    return 2;
  }

  int failed = 0;
  for (const auto& [name, make] : Classes()) {
    if (named && name != argv[1]) continue;
    const std::unique_ptr<QObject> test = make();
    failed += QTest::qExec(test.get(), static_cast<int>(options.size()), options.data());
  }
  return failed;
}
