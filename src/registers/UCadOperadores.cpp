/*
 * Operator register that uses the base's code-keyed machinery as it is. The constructor adds the
 * generated code edit and two upper-case text fields bound to columns and parameters. It also
 * gives the five record statements, including MAX(ope_codigo) for the next code, and sets up the
 * code/name search and the grid; the browse buttons are hidden. Saving requires a name. Deleting
 * first asks operatorInUse, and a refusal text or a database error from the delete is shown in an
 * error box and leaves the record on screen.
 */
#include "registers/UCadOperadores.h"

#include "registers/RecordUse.h"

#include "ui/Messages.h"

#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace orv {

TfrmCadOperadores::TfrmCadOperadores(Database& db, QWidget* parent) : TfrmCadPadrao(db, parent)
{
    setObjectName(u"frmCadOperadores"_s);
    setWindowTitle(u"ORV - Cadastro [Operadores]"_s);
    setWindowWidth(560);
    setPageHeights(198, 395);
    // Anterior, Próximo and their separator are hidden, so a search result cannot be browsed with
    // buttons here.
    setBrowsingVisible(false);

    addCodeEdit(u"ope_codigo"_s, u"Código do Operador"_s);
    EdtNome = addTextEdit(u"EdtNome"_s, u"Nome"_s, u"Nome do Operador"_s, 30, u"ope_nome"_s, "p_nome");
    EdtApelido = addTextEdit(u"EdtApelido"_s, u"Apelido"_s, u"Apelido do Operador"_s, 15, u"ope_apelido"_s,
                             "p_apelido");
    // The lookup runs on entering the name, after the code has been typed.
    setLookupField(EdtNome);

    setRecordStatements({
        u"SELECT * FROM operadores WHERE ope_codigo = :p_codigo"_s,
        u"SELECT MAX(ope_codigo) maximo FROM operadores"_s,
        u"INSERT INTO operadores VALUES (:p_codigo, :p_nome, :p_apelido)"_s,
        u"UPDATE operadores SET ope_nome = :p_nome, ope_apelido = :p_apelido WHERE ope_codigo = :p_codigo"_s,
        u"DELETE FROM operadores WHERE ope_codigo = :p_codigo"_s,
    });
    // The pieces fill the base searchStatement in order: base, by code, all by code, code order,
    // by name, name order. Example: Nome with Iniciado com and keyword "JO" binds p_nome to "JO%"
    // and orders by ope_nome.
    setCodeNameSearch(
        {
            u"SELECT * FROM operadores "_s,
            u"WHERE ope_codigo = :p_codigo ORDER BY "_s,
            u"ORDER BY "_s,
            u"ope_codigo"_s,
            u"WHERE ope_nome LIKE :p_nome"_s,
            u"ope_nome"_s,
        },
        {u"Código"_s, u"Nome"_s});
    CbboxOpcao->setObjectName(u"CbBoxOpcao"_s);
    BtnPesquisar->setToolTip(u"Efetuar pesquisa"_s);
    setGridColumns({grid::integer(u"OPE_CODIGO"_s, u"Código"_s, 8), grid::text(u"OPE_NOME"_s, u"Nome"_s, 30),
                    grid::text(u"OPE_APELIDO"_s, u"Apelido"_s, 15)});
}

bool TfrmCadOperadores::validate()
{
    return require(!EdtNome->text().isEmpty(), EdtNome, u"É necessário informar o nome do operador."_s);
}

bool TfrmCadOperadores::deleteRecord()
{
    // keyParams().first() is the p_codigo parameter. Any refusal text blocks the delete before the
    // database is touched.
    if (const auto refusal = operatorInUse(db(), keyParams().first())) {
        showMessage(this, *refusal, MsgIcon::Error, u"Erro na exclusão"_s);
        return false;
    }
    try {
        // A false return travels back to BtnExcluirClick, which then leaves the fields and the
        // state as they were.
        return TfrmCadPadrao::deleteRecord();
    } catch (const DatabaseError& error) {
        showMessage(this,
                    u"Não foi possível excluir o registro.\r\rOcorreu o seguinte erro: \r"_s +
                        error.serverText(),
                    MsgIcon::Error, u"Erro na exclusão"_s);
        return false;
    }
}

} // namespace orv
