#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// Runs an action once the given window is the active modal window (as when its exec() runs).
// If it does not come up within the time, every modal window is rejected so that the test
// fails instead of hanging.
inline void whenModal(std::function<QWidget *()> which, std::function<void(QWidget *)> action, int timeoutMs = 5000)
{
    auto *timer = new QTimer;
    auto *clock = new QElapsedTimer;
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, clock, which, action, timeoutMs] {
        QWidget *modal = QApplication::activeModalWidget();
        QWidget *wanted = which();
        const bool found = modal && modal->isVisible() && (wanted ? modal == wanted : true);
        if (!found && clock->elapsed() < timeoutMs)
            return;
        timer->stop();
        timer->deleteLater();
        delete clock;
        if (found) {
            action(modal);
            return;
        }
        while (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    timer->start(10);
}

inline void whenShown(QWidget *window, std::function<void(QWidget *)> action)
{
    whenModal([window] { return window; }, std::move(action));
}

// Takes the text of the next message box shown within a few seconds and closes the box.
inline std::shared_ptr<QString> whenMessageBox(int timeoutMs = 3000)
{
    auto text = std::make_shared<QString>();
    auto *timer = new QTimer;
    auto *clock = new QElapsedTimer;
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, clock, text, timeoutMs] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box && clock->elapsed() < timeoutMs)
            return;
        timer->stop();
        timer->deleteLater();
        delete clock;
        if (box) {
            *text = box->text();
            box->accept();
        }
    });
    timer->start(10);
    return text;
}
