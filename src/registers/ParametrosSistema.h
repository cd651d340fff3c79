#pragma once

#include "common/Money.h"
#include "data/Database.h"
#include "data/SessionSettings.h"

#include <QString>

#include <optional>

namespace orv {

class StationConfig;
struct SessionSettings;

// The protocol kinds of ct_protprotocolo.
inline const QString protocolLocal = QStringLiteral("L");
inline const QString protocolRemote = QStringLiteral("R");

// The fields a check can send the user back to.
enum class ParametroField
{
    Exercicio,
    RazaoSocial,
    Sigla,
    CodFebraban,
    Diretorio,
    Mascara,
    ProtocoloServidor,
    ProtocoloBanco,
    ProtocoloUsuario,
    ProtocoloSenha,
    PixTipoChave,
    PixChave,
    PixNome,
    PixCidade,
    IntervaloMarcos,
    EmailControle,
    DiferencaMaximaSupervisor,
};

struct ParametroFailure
{
    ParametroField field;
    QString message;
};

// The organization row of CONTROLE (ct_codigo 1) and the keys of caixa.ini that go with it, as the
// parameters window edits them: texts as typed, amounts exact, the protocol password plain. The column
// rules (nulls, folder separators, scrambling) are applied only when the record is written.
struct ParametrosSistema
{
    int codigo = 0; // 0 until stored
    std::optional<int> ano;
    QString razao;
    QString sigla;
    QString endereco;
    QString complemento;
    QString cidade;
    QString uf;
    QString cep;  // digits only
    QString cnpj; // digits only
    QString fone; // "(99) 9999-9999", or empty
    QString email;
    QString homePage;
    std::optional<qint64> atividade;
    std::optional<qint64> empresa;
    QString codFebraban;
    QString logotipo;

    Money juros;       // percent
    QString tipoJuros; // "A", "D", "M" or empty
    Money multa;       // percent
    Money ufAtual;
    Money ufAgua;
    bool multaJuros = false;

    bool salvarLocal = false;
    QString dirArquivoSalvar;
    QString mascaraSalvar;
    QString pathFebraban;
    QString porta;
    Money taxaHulb;
    bool codBarrasPago = false;
    // Kept in a table of its own (CONTROLE_CONFERENCIA), not in the organization row: the drawer is counted
    // at every closing of a batch.
    bool conferirCaixa = false;
    // "Diferença máxima sem supervisor" (CONTROLE_SUPERVISOR), as typed: empty, no supervisor is ever asked.
    QString diferencaMaximaSupervisor;
    // The journal's checkpoints, kept in CONTROLE_MARCOS: minutes between them while a batch is open, and the
    // internal control's address they are e-mailed to (empty: none).
    int intervaloMarcos = 5;
    QString emailControle;
    // PIX at the counter, kept in a table of its own (PIX_PARAMETROS): the key's kind (index into
    // pix::KeyKind, -1 none chosen), the key, the receiver's name and city, as typed. All empty: the
    // counter offers no PIX.
    int pixTipoChave = -1;
    QString pixChave;
    QString pixNome;
    QString pixCidade;

    QString protocolo = protocolLocal;
    QString protIp;
    QString protPorta;
    QString protBd;
    QString protUsuario;
    QString protSenha; // plain; never logged or shown

    // caixa.ini only, for the organizations that have them.
    int modeloImpressora = -1;
    QString dirLdam;

    // The station's keys alone (DirFebraban, Porta; the printer model for 3248, the LDAM folder for 0777):
    // they belong to caixa.ini, not to the organization row, so a form without a row shows them too.
    static ParametrosSistema fromStation(const StationConfig& station, const QString& orgCode);
    // Row 1 of CONTROLE with the station's keys (the printer model for 3248, the LDAM folder for 0777);
    // nullopt when there is no row.
    static std::optional<ParametrosSistema> load(Database& db, const StationConfig& station,
                                                 const QString& orgCode);

    // The checks before a save, in the order the user meets them; the first failure.
    std::optional<ParametroFailure> validate() const;
    // The checks before a connection test of the protocol database.
    std::optional<ParametroFailure> validateProtocolTest() const;

    // New row with the highest code plus one (1 on an empty table); returns the code. Commits.
    int insert(Database& db) const;
    // Row `codigo`. Commits. False when there is no such row any more.
    bool update(Database& db) const;
    // The drawer-count choice, after the row was saved, in the caller's write group.
    void writeCountSetting(Database& db) const;
    // The checkpoints' interval and address, after validate(), in the caller's write group.
    void writeCheckpointSettings(Database& db) const;
    // The PIX settings (removed when none are typed), after validate(), in the caller's write group.
    void writePixSettings(Database& db) const;
    bool pixTyped() const;
    // DirFebraban and Porta always, ModeloImpressora for 3248, DirLDAM for 0777.
    void writeStation(StationConfig& station, const QString& orgCode) const;

    bool isLocalProtocol() const { return protocolo == protocolLocal; }
    // The connection text of the protocol database from the typed values.
    QString protocolDatabase() const;
    // As stored: ending in one '/', or empty.
    QString febrabanFolder() const;

private:
    Params columnValues() const;
};

// After a save: the organization values of the row read back, the FEBRABAN folder of the row, the printer
// port of caixa.ini and the LDAM folder for 0777. Returns the row's ct_razao; nullopt (nothing changed)
// when the row is gone.
std::optional<QString> refreshSessionSettings(Database& db, StationConfig& station, SessionSettings& session);

// Attaches to the protocol database with its own connection, which is dropped at once. nullopt when it
// worked, else the server's text.
std::optional<QString> tryProtocolConnection(const ParametrosSistema& parametros);

} // namespace orv
