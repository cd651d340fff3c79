#pragma once

#include <QPushButton>
#include <QTest>

#include <memory>

namespace orv::test {

// A window shown and active, as its menu item or key opens it, its controls found by objectName.
template <typename Window> struct ShownWindow
{
    template <typename... Args>
    explicit ShownWindow(Args&&... args) : window(std::make_unique<Window>(std::forward<Args>(args)...))
    {
        window->show();
        active = QTest::qWaitForWindowActive(window.get());
    }
    template <typename T> T* child(const char* name) const
    {
        return window->template findChild<T*>(QString::fromLatin1(name));
    }
    QPushButton* button(const char* name) const { return child<QPushButton>(name); }

    std::unique_ptr<Window> window;
    bool active = false;
};

// The rows of a test of the two buttons that leave an empty record: Excluir (answered Sim) and Cancelar.
inline void addClearingButtonRows()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("Excluir answered Sim") << "BtnExcluir" << true;
    QTest::newRow("Cancelar") << "BtnCancelar" << false;
}

} // namespace orv::test
