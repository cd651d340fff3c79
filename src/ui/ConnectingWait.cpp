#include "ui/ConnectingWait.h"

#include "data/Database.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>
#include <memory>

namespace orv {

namespace {

int waiting = 0;

// Shown only when the attachment takes long enough to be noticed.
constexpr int showAfterMs = 300;

} // namespace

bool connectingNow()
{
    return waiting > 0;
}

void waitWhileConnecting(QWidget* parent, const std::function<void()>& attach)
{
    waitWhileWorking(parent, QStringLiteral("FrmConectando"), QStringLiteral("Conectando..."),
                     [&attach](const SayLine&) { attach(); });
}

void waitWhileWorking(QWidget* parent, const QString& objectName, const QString& text,
                      const std::function<void(const SayLine& say)>& work)
{
    if (!parent)
        parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                   : QApplication::activeWindow();
    // The environment the client reads is set here, never from the other thread.
    prepareFirebirdEnvironment();

    QDialog box(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    box.setObjectName(objectName);
    box.setWindowTitle(QStringLiteral("ORV - CAIXA"));
    // Only a sign: input waits anyway (the loop below excludes it), and the window that has the focus
    // keeps it, so no field is left behind the cashier's back.
    box.setAttribute(Qt::WA_ShowWithoutActivating);
    box.setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    auto* layout = new QVBoxLayout(&box);
    layout->setContentsMargins(32, 20, 32, 20);
    auto* label = new QLabel(text, &box);
    label->setAlignment(Qt::AlignCenter);
    label->setObjectName(QStringLiteral("LblConectando"));
    layout->addWidget(label);
    box.setMinimumWidth(320);
    QTimer showLater;
    showLater.setSingleShot(true);
    QObject::connect(&showLater, &QTimer::timeout, &box, [&box, parent] {
        box.adjustSize();
        // At start-up the window it belongs to is not on screen yet: the middle of the screen instead.
        const QRect area = parent && parent->isVisible() ? parent->frameGeometry()
                                                         : QApplication::primaryScreen()->availableGeometry();
        box.move(area.center() - box.rect().center());
        box.show();
    });

    std::exception_ptr failure;
    QEventLoop loop;
    auto* lines = new QLabel(&box);
    lines->setObjectName(objectName + QStringLiteral("Linha"));
    lines->setAlignment(Qt::AlignCenter);
    lines->setVisible(false);
    layout->addWidget(lines);
    const SayLine say = [lines](const QString& line) {
        QMetaObject::invokeMethod(
            lines,
            [lines, line] {
                lines->setText(line);
                lines->setVisible(true);
            },
            Qt::QueuedConnection);
    };
    std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            work(say);
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    ++waiting;
    showLater.start(showAfterMs);
    worker->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker->wait();
    --waiting;
    box.hide();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace orv
