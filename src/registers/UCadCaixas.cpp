/*
 * A TfrmCadPadrao register of cash desks: the constructor hands the base the fields, the SQL
 * statements, the search pieces and the grid columns, and the two overrides add the name check and
 * the refusal to delete a desk still in use.
 */
#include "registers/UCadCaixas.h"

#include "registers/RecordUse.h"
#include "ui/Messages.h"

#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace orv {

TfrmCadCaixas::TfrmCadCaixas(Database& db, QWidget* parent) : TfrmCadPadrao(db, parent)
{
    setObjectName(u"frmCadCaixas"_s);
    setWindowTitle(u"ORV - Cadastro [Caixas]"_s);
    setWindowWidth(560);
    setPageHeights(170, 392);
    setBrowsingVisible(false);

    addCodeEdit(u"bco_codigo"_s, u"Código do Caixa"_s);
    EdtNome = addTextEdit(u"EdtNome"_s, u"Nome"_s, u"Nome do Caixa"_s, 35, u"bco_nome"_s, "p_nome");
    EdtSigla = addTextEdit(u"EdtSigla"_s, u"Sigla"_s, u"Sigla do Caixa"_s, 15, u"bco_sigla"_s, "p_sigla");
    setLookupField(EdtNome);

    // A new row is always inserted with bco_tipo 'P', so it is listed by the searches, whose
    // conditions all require that kind.
    setRecordStatements({
        u"SELECT bco_codigo, bco_nome, bco_sigla, bco_tipo FROM bancos WHERE bco_codigo = :p_codigo"_s,
        u"SELECT MAX(bco_codigo) maximo FROM bancos"_s,
        u"INSERT INTO bancos VALUES (:p_codigo, :p_nome, :p_sigla, null, 0, 'P')"_s,
        u"UPDATE bancos SET bco_nome = :p_nome, bco_sigla = :p_sigla WHERE bco_codigo = :p_codigo"_s,
        u"DELETE FROM bancos WHERE bco_codigo = :p_codigo"_s,
    });
    // Every condition here requires bco_tipo = 'P', unlike the first two record statements above.
    setCodeNameSearch(
        {
            u"SELECT * FROM bancos "_s,
            u"WHERE bco_codigo = :p_codigo AND bco_tipo = 'P' ORDER BY "_s,
            u"WHERE bco_tipo = 'P' ORDER BY "_s,
            u"bco_codigo"_s,
            u"WHERE bco_nome LIKE :p_nome AND bco_tipo = 'P'"_s,
            u"bco_nome"_s,
        },
        {u"Código"_s, u"Nome"_s});
    setGridColumns({grid::integer(u"BCO_CODIGO"_s, u"Código"_s, 8), grid::text(u"BCO_NOME"_s, u"Nome"_s, 35),
                    grid::text(u"BCO_SIGLA"_s, u"Sigla"_s, 15)});
}

bool TfrmCadCaixas::validate()
{
    // The name must not be empty; the sigla may be.
    return require(!EdtNome->text().isEmpty(), EdtNome, u"É necessário informar o nome do caixa."_s);
}

bool TfrmCadCaixas::deleteRecord()
{
    // deskInUse gives a message when the desk still has use, keyed by the first key parameter;
    // then the message is shown and nothing is deleted.
    if (const auto refusal = deskInUse(db(), keyParams().first())) {
        showMessage(this, *refusal, MsgIcon::Error);
        return false;
    }
    return TfrmCadPadrao::deleteRecord();
}

} // namespace orv
