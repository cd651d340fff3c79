#pragma once

class QWidget;

namespace orv {

class Database;

// The registers other windows open when a code is not registered yet (search dialogs, entry screen, batch
// window): each opens its window modally and returns when it closes.
void openCadCaixas(Database& db, QWidget* parent);
void openCadOperadores(Database& db, QWidget* parent);
void openCadReceitas(Database& db, QWidget* parent);

} // namespace orv
