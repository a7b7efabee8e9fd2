// Connections to the databases reports read: the connection spec (an SQLite
// file or a PostgreSQL URL) parsed and opened, SQL run on the connection.

#include "platform/database.h"

#include "platform/errors.h"
#include "platform/sql_connection_name.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>

#include <atomic>
#include <ctime>

namespace vx {

QString newSqlConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("vx_db_%1").arg(++counter);
}

namespace {

// The connection spec as it may be shown: without a password.
QString displaySpec(const QString& spec) {
    static const QRegularExpression password(
        QStringLiteral("^(postgres(?:ql)?://[^:@/]*):[^@/]*@"));
    QString out = spec;
    out.replace(password, QStringLiteral("\\1@"));
    return out;
}

[[noreturn]] void throwOpenError(const QString& spec, const QString& detail) {
    throw VxError(QStringLiteral("Non è stato possibile aprire il database: ") + displaySpec(spec) +
                  QStringLiteral("\r\n") + detail);
}

struct PgSpec {
    QString user, password, host, dbname, options;
    int port = -1;
};

// postgresql://user[:password]@host[:port]/dbname[?key=value&...]; the host
// may be a percent-encoded socket folder, or given as ?host=/folder.
bool parsePgUrl(const QString& spec, PgSpec& out) {
    static const QRegularExpression re(
        QStringLiteral("^postgres(?:ql)?://(?:([^:@/?]*)(?::([^@/?]*))?@)?([^/"
                       ":?]*)(?::([0-9]{1,5}))?(?:/([^?]*))?(?:\\?(.*))?$"));
    const QRegularExpressionMatch m = re.match(spec);
    if (!m.hasMatch())
        return false;
    auto dec = [](const QString& s) { return QUrl::fromPercentEncoding(s.toUtf8()); };
    out.user = dec(m.captured(1));
    out.password = dec(m.captured(2));
    out.host = dec(m.captured(3));
    if (!m.captured(4).isEmpty())
        out.port = m.captured(4).toInt();
    out.dbname = dec(m.captured(5));
    QStringList options;
    const QStringList pairs = m.captured(6).split(QLatin1Char('&'), Qt::SkipEmptyParts);
    for (const QString& pair : pairs) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        const QString key = dec(pair.left(eq < 0 ? pair.size() : eq));
        const QString value = eq < 0 ? QString() : dec(pair.mid(eq + 1));
        if (key == QLatin1String("host"))
            out.host = value;
        else if (key == QLatin1String("port"))
            out.port = value.toInt();
        else if (key == QLatin1String("user"))
            out.user = value;
        else if (key == QLatin1String("password"))
            out.password = value;
        else if (key == QLatin1String("dbname"))
            out.dbname = value;
        else if (!key.isEmpty() && !key.contains(QLatin1Char(';')) &&
                 !value.contains(QLatin1Char(';')))
            options << key + QLatin1Char('=') + value;
    }
    out.options = options.join(QLatin1Char(';'));
    return true;
}

// Date-time values of the database are converted in the local time zone
// once per value. With TZ unset the C library checks the zone file again on
// every conversion, which costs more than the rest of reading a row; naming
// the same zone file in TZ keeps the zone and makes it read once. Done once,
// before the first connection, and only when the host has not set TZ.
void pinLocalTimeZone() {
    static const bool pinned = [] {
        if (!qEnvironmentVariableIsEmpty("TZ") ||
            !QFileInfo::exists(QStringLiteral("/etc/localtime")))
            return false;
        qputenv("TZ", ":/etc/localtime");
        tzset();
        return true;
    }();
    (void)pinned;
}

} // namespace

std::unique_ptr<Database> Database::open(const QString& spec, OpenMode mode) {
    pinLocalTimeZone();
    std::unique_ptr<Database> db(new Database);
    db->connection_ = newSqlConnectionName();
    const bool isPg = spec.startsWith(QLatin1String("postgresql://")) ||
                      spec.startsWith(QLatin1String("postgres://"));
    if (isPg) {
        PgSpec pg;
        if (!parsePgUrl(spec, pg))
            throwOpenError(spec, QStringLiteral("Indirizzo del database non valido."));
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
            throwOpenError(spec, QStringLiteral("Il driver PostgreSQL non è disponibile."));
        db->kind_ = Kind::PostgreSql;
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), db->connection_);
        c.setDatabaseName(pg.dbname);
        c.setUserName(pg.user);
        c.setPassword(pg.password);
        c.setHostName(pg.host);
        if (pg.port > 0)
            c.setPort(pg.port);
        c.setConnectOptions(pg.options);
        if (!c.open()) {
            const QString detail = c.lastError().text();
            c = QSqlDatabase();
            QSqlDatabase::removeDatabase(db->connection_);
            db->connection_.clear();
            throwOpenError(spec, detail);
        }
        return db;
    }
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        throwOpenError(spec, QStringLiteral("Il driver SQLite non è disponibile."));
    if (spec.isEmpty() || (spec != QLatin1String(":memory:") && mode == OpenMode::Existing &&
                           !QFileInfo(spec).isFile()))
        throwOpenError(spec, QStringLiteral("Il file non esiste."));
    db->kind_ = Kind::Sqlite;
    QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), db->connection_);
    c.setDatabaseName(spec);
    if (!c.open()) {
        const QString detail = c.lastError().text();
        c = QSqlDatabase();
        QSqlDatabase::removeDatabase(db->connection_);
        db->connection_.clear();
        throwOpenError(spec, detail);
    }
    return db;
}

Database::~Database() {
    if (connection_.isEmpty())
        return;
    {
        QSqlDatabase c = QSqlDatabase::database(connection_, false);
        c.close();
    }
    QSqlDatabase::removeDatabase(connection_);
}

void Database::exec(const QString& sql) {
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    if (!q.exec(sql))
        throw VxError(q.lastError().text());
}

void Database::execBatch(const QString& sql, const std::vector<std::vector<QVariant>>& rows) {
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    if (!q.prepare(sql))
        throw VxError(q.lastError().text());
    for (const auto& row : rows) {
        for (int i = 0; i < int(row.size()); ++i)
            q.bindValue(i, row[size_t(i)]);
        if (!q.exec())
            throw VxError(q.lastError().text());
    }
}

QStringList Database::tables() const {
    QStringList list;
    if (kind_ == Kind::PostgreSql) {
        // The tables of the schema in use (search_path), unqualified; QtSql
        // would qualify every schema but "public".
        QSqlQuery q(QSqlDatabase::database(connection_, false));
        if (q.exec(QStringLiteral(
                "SELECT table_name FROM information_schema.tables "
                "WHERE table_schema = current_schema() AND table_type = 'BASE TABLE'")))
            while (q.next())
                list << q.value(0).toString();
    } else {
        list = QSqlDatabase::database(connection_, false).tables(QSql::Tables);
    }
    list.removeIf([](const QString& t) { return t.startsWith(QLatin1String("sqlite_")); });
    list.sort(Qt::CaseInsensitive);
    return list;
}

QString Database::quoteName(const QString& identifier) const {
    QString inner = identifier;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

bool Database::transaction() {
    return QSqlDatabase::database(connection_, false).transaction();
}
bool Database::commit() {
    return QSqlDatabase::database(connection_, false).commit();
}

} // namespace vx
