/*
 * Builds the button row that closes the closing windows. Two named buttons are returned through
 * the reference parameters and pushed to the right by a stretch, and only Cancelar is wired here.
 */
#include "closing/ClosingWindowParts.h"

#include "ui/Guarded.h"
#include "ui/Widgets.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace orv::closing {

QHBoxLayout* confirmCancelRow(QDialog* dialog, QPushButton*& confirm, QPushButton*& cancel,
                              const QString& confirmHint, const QString& cancelHint)
{
    confirm = createButton(dialog, QStringLiteral("BtnConfirmar"), QStringLiteral("&Confirmar"), confirmHint);
    cancel = createButton(dialog, QStringLiteral("BtnCancelar"), QStringLiteral("C&ancelar"), cancelHint);
    // Cancelar rejects the dialog through guarded. Confirmar gets no connection here, so the
    // caller must connect it.
    QObject::connect(cancel, &QPushButton::clicked, dialog, guarded(dialog, &QDialog::reject));
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(confirm);
    row->addWidget(cancel);
    return row;
}

} // namespace orv::closing
