/*
 * Prints the PIX BR Code payload for an amount and can also save it as a PNG QR image; the
 * receiver's key, name and city come from the database. The amount and the paths are checked
 * before connecting. The payload is built only once the settings are found, and it is printed only
 * after the image, when asked for, was saved.
 */
#include "admin/AdminCommands.h"

#include "common/SafeFile.h"
#include "pix/PixQr.h"
#include "pix/PixStore.h"

#include <QBuffer>
#include <QFileInfo>

#include <memory>

namespace orv::admin {

using namespace pix;

namespace {

// An amount in reais with at most two decimals, "1234,56" or "1234.56", above zero.
std::optional<Money> pixAmount(const QString& text)
{
    // Text that Money::parse refuses and an amount that payableAmount refuses both end as nullopt,
    // which converted() turns into a usage error.
    const std::optional<Money> amount = Money::parse(text);
    if (!amount || !payableAmount(*amount))
        return std::nullopt;
    return amount;
}

} // namespace

int pixCommand(const Invocation& inv, AdminIo& io)
{
    const CommandLine line(
        inv, {.valued = {QStringLiteral("amount"), QStringLiteral("txid"), QStringLiteral("png")}});
    // Fails when --amount is missing or empty, so converted() below always returns a value and the
    // dereference holds.
    line.required(QStringLiteral("amount"));
    const Money amount = *line.converted(QStringLiteral("amount"),
                                         QStringLiteral("um valor maior que zero com até "
                                                        "duas casas decimais"),
                                         pixAmount);
    // Without --txid the payload carries "***"; a --txid given empty stays empty.
    const QString txid =
        line.isSet(QStringLiteral("txid")) ? line.value(QStringLiteral("txid")) : QStringLiteral("***");
    // required() refuses --png given with an empty value. The path is made absolute so that the
    // error message names the full file.
    const QString png = line.isSet(QStringLiteral("png"))
                            ? QFileInfo(line.required(QStringLiteral("png"))).absoluteFilePath()
                            : QString();

    const ConnectionSettings settings = connectionSettings(inv);
    std::optional<PixSettings> pix;
    try {
        std::unique_ptr<Database> db = Database::attach(settings);
        pix = PixStore(*db).settings();
    } catch (const DatabaseError& e) {
        io.err << "pix: " << cannotOpen(settings.database, e) << Qt::endl;
        return 1;
    }
    if (!pix) {
        io.err << "pix: O PIX não está configurado: informe a chave, o nome e a cidade do recebedor em "
                  "Parâmetros do Sistema."
               << Qt::endl;
        return 1;
    }
    QByteArray payload;
    try {
        // A payload the builder refuses comes as BrCodeError, whose text is printed with exit
        // status 1.
        payload = brCodePayload({pix->key, pix->name, pix->city, amount, txid});
    } catch (const BrCodeError& e) {
        io.err << "pix: " << e.text() << Qt::endl;
        return 1;
    }
    if (!png.isEmpty()) {
        // The image is encoded in memory first, because replaceFile takes the whole content at
        // once.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        qrImage(payload).save(&buffer, "PNG");
        std::optional<QString> failure;
        // outputPathProblem is asked first, and the file is written only when it finds nothing;
        // FileAccess::Umask sets the permissions.
        if (const QString problem = outputPathProblem(png); !problem.isEmpty())
            failure = problem;
        else
            failure = replaceFile(png, bytes, FileAccess::Umask);
        if (failure) {
            io.err << "pix: Não foi possível gravar " << png << ": " << *failure << Qt::endl;
            return 1;
        }
    }
    io.out << QString::fromLatin1(payload) << Qt::endl;
    return 0;
}

} // namespace orv::admin
