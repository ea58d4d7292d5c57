#pragma once
#include <QApplication>
#include <QTimer>
#include <functional>

// Runs `step` on the modal dialog once one is open (a dialog's exec blocks the test).
inline void whenModalOpens(std::function<void(QWidget*)> step) {
    QTimer::singleShot(10, [step] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) {
            whenModalOpens(step);
            return;
        }
        step(modal);
    });
}
