/*
 * Runs work on a thread while a local event loop, taking no user input, keeps the window's thread
 * painting; the worker queues quit on that loop, and the caller joins and then rethrows any
 * exception it caught.
 */
#include "window_runs/work_aside.h"

#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <exception>
#include <thread>

namespace wexpan {

void WorkAside(const std::function<void()>& work) {
  QEventLoop loop;
  std::exception_ptr failure;
  std::thread worker([&] {
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
    // Queued: a quit posted before the loop runs still ends it.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  QGuiApplication::restoreOverrideCursor();
  worker.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace wexpan
