// The QtSql side of the database layer: connections, SQL and table datasets,
// data modules.

#include "platform/database.h"

#include "platform/errors.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>

#include <atomic>
#include <ctime>
#include <map>

namespace vx {

namespace {

QString newConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("vx_db_%1").arg(++counter);
}

// PostgreSQL type numbers (pg_type OIDs) that QtSql reports as double but
// that hold money amounts.
constexpr int kPgNumericOid = 1700;
constexpr int kPgMoneyOid = 790;
// The unbounded text type: long texts, the memo fields of this back end
// (character varying and character stay strings).
constexpr int kPgTextOid = 25;

FieldKind kindOf(const QSqlField& field, Database::Kind backEnd) {
    switch (field.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return FieldKind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        if (backEnd == Database::Kind::PostgreSql &&
            (field.typeID() == kPgNumericOid || field.typeID() == kPgMoneyOid))
            return FieldKind::Currency;
        return FieldKind::Float;
    case QMetaType::Bool:
        return FieldKind::Boolean;
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
        return FieldKind::DateTime;
    case QMetaType::QByteArray:
        return FieldKind::Blob;
    case QMetaType::QString:
        if (backEnd == Database::Kind::PostgreSql && field.typeID() == kPgTextOid)
            return FieldKind::Memo;
        return FieldKind::String;
    default:
        return FieldKind::Unknown;
    }
}

// Kind from an SQLite declared column type.
FieldKind kindOfDeclared(const QString& declared, FieldKind fallback) {
    const QString t = declared.toUpper();
    if (t.contains(QLatin1String("DATE")) || t.contains(QLatin1String("TIME")))
        return FieldKind::DateTime;
    if (t.contains(QLatin1String("BOOL")))
        return FieldKind::Boolean;
    if (t.contains(QLatin1String("MONEY")) || t.contains(QLatin1String("CURRENCY")) ||
        t.contains(QLatin1String("DECIMAL")))
        return FieldKind::Currency;
    if (t.contains(QLatin1String("MEMO")) || t.contains(QLatin1String("CLOB")))
        return FieldKind::Memo;
    if (t.contains(QLatin1String("BLOB")) || t.contains(QLatin1String("BINARY")) ||
        t.contains(QLatin1String("IMAGE")) || t.contains(QLatin1String("GRAPHIC")))
        return FieldKind::Blob;
    return fallback;
}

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

// ---------------------------------------------------------------- Database

std::unique_ptr<Database> Database::open(const QString& spec, OpenMode mode) {
    pinLocalTimeZone();
    std::unique_ptr<Database> db(new Database);
    db->connection_ = newConnectionName();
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

// ---------------------------------------------------------------- SqlDataSet

struct SqlDataSet::Impl {
    struct Param {
        QString name;
        QVariant value;
        DataSet* master = nullptr;
        QString masterField;
        int listenerId = 0;
    };
    std::vector<Param> params;
    std::vector<std::pair<QString, FieldKind>> kinds;
    std::unique_ptr<QSqlQuery> query;
    int columns = 0;
    // PostgreSQL streams a forward-only result over its connection, which can
    // then run nothing else; each dataset walks on a connection of its own.
    QString walkConnection;
    bool requerying = false;
    // SQLite: declared column types of the tables a query reads, by table
    // (lower case), then column (lower case); asked once per table.
    std::map<QString, std::map<QString, QString>> declared;
};

SqlDataSet::SqlDataSet(Component* owner) : DataSet(owner), d(std::make_unique<Impl>()) {}

SqlDataSet::~SqlDataSet() {
    close();
    clearParams();
    setDatabase(nullptr);
}

void SqlDataSet::setDatabase(Database* database) {
    close();
    if (!d->walkConnection.isEmpty()) {
        d->query.reset();
        {
            QSqlDatabase c = QSqlDatabase::database(d->walkConnection, false);
            c.close();
        }
        QSqlDatabase::removeDatabase(d->walkConnection);
        d->walkConnection.clear();
    }
    database_ = database;
}

void SqlDataSet::setSql(const QString& sql) {
    close();
    sql_ = sql;
    d->declared.clear();
}

FieldKind SqlDataSet::declaredKind(const QSqlField& field, FieldKind fallback) {
    // SQLite keeps values of any type in any column and tells only the
    // declared type of a result column that comes straight from a table:
    // the column's table and name lead to its declaration.
    const QString table = field.tableName().toLower();
    if (table.isEmpty() || !database_)
        return fallback;
    auto it = d->declared.find(table);
    if (it == d->declared.end()) {
        std::map<QString, QString> columns;
        QSqlQuery q(QSqlDatabase::database(database_->connectionName(), false));
        if (q.exec(QStringLiteral("PRAGMA table_info(") + database_->quoteName(table) +
                   QLatin1Char(')')))
            while (q.next())
                columns[q.value(1).toString().toLower()] = q.value(2).toString();
        it = d->declared.emplace(table, std::move(columns)).first;
    }
    const auto column = it->second.find(field.name().toLower());
    return column == it->second.end() ? fallback : kindOfDeclared(column->second, fallback);
}

void SqlDataSet::setParam(const QString& name, const QVariant& value) {
    for (auto& p : d->params)
        if (p.name == name && !p.master) {
            p.value = value;
            return;
        }
    d->params.push_back({name, value, nullptr, QString(), 0});
}

void SqlDataSet::setMasterParam(const QString& name, DataSet* master, const QString& masterField) {
    Impl::Param p;
    p.name = name;
    p.master = master;
    p.masterField = masterField;
    if (master)
        p.listenerId =
            master->addListener([this](DataSet* m, DataSetEvent e) { masterEvent(m, e); });
    d->params.push_back(std::move(p));
}

void SqlDataSet::clearParams() {
    for (auto& p : d->params)
        if (p.master)
            p.master->removeListener(p.listenerId);
    d->params.clear();
}

void SqlDataSet::setFieldKind(const QString& field, FieldKind kind) {
    d->kinds.emplace_back(field, kind);
}

void SqlDataSet::masterEvent(DataSet* master, DataSetEvent event) {
    if (event == DataSetEvent::Destroyed) {
        for (auto& p : d->params)
            if (p.master == master) {
                p.master = nullptr;
                p.value = QVariant();
            }
        return;
    }
    if (event != DataSetEvent::Scrolled || !active() || d->requerying)
        return;
    // Query again with the master's current values; the detail stands on its
    // first row.
    d->requerying = true;
    try {
        close();
        open();
    } catch (...) {
        d->requerying = false;
        throw;
    }
    d->requerying = false;
}

std::vector<DataSet::Column> SqlDataSet::startWalk() {
    if (!database_)
        throw VxError(QStringLiteral("Database non assegnato: ") + name());
    QString connection = database_->connectionName();
    if (database_->kind() == Database::Kind::PostgreSql) {
        if (d->walkConnection.isEmpty()) {
            const QString walk = newConnectionName();
            QSqlDatabase c = QSqlDatabase::cloneDatabase(database_->connectionName(), walk);
            if (!c.open()) {
                const QString detail = c.lastError().text();
                c = QSqlDatabase();
                QSqlDatabase::removeDatabase(walk);
                throw VxError(detail);
            }
            d->walkConnection = walk;
        }
        connection = d->walkConnection;
    }
    d->query.reset();
    d->query = std::make_unique<QSqlQuery>(QSqlDatabase::database(connection, false));
    QSqlQuery& q = *d->query;
    q.setForwardOnly(true);
    if (!q.prepare(sql_))
        throw VxError(q.lastError().text());
    for (const auto& p : d->params) {
        const QVariant v = p.master ? p.master->fieldValue(p.masterField) : p.value;
        q.bindValue(QLatin1Char(':') + p.name, v);
    }
    if (!q.exec())
        throw VxError(q.lastError().text());
    const QSqlRecord rec = q.record();
    std::vector<Column> cols;
    cols.reserve(size_t(rec.count()));
    for (int i = 0; i < rec.count(); ++i) {
        const QSqlField f = rec.field(i);
        FieldKind k = kindOf(f, database_->kind());
        if (database_->kind() == Database::Kind::Sqlite)
            k = declaredKind(f, k);
        for (const auto& [name, kind] : d->kinds)
            if (name.compare(f.name(), Qt::CaseInsensitive) == 0)
                k = kind;
        cols.push_back({f.name(), k});
    }
    d->columns = int(cols.size());
    return cols;
}

bool SqlDataSet::fetchRow(QVariant* out) {
    if (!d->query)
        return false;
    if (!d->query->next()) {
        // A walk that fails (the database went away, a damaged file) is an
        // error, not the end of the rows: a report must not end its list
        // early as if the data had ended.
        const QSqlError error = d->query->lastError();
        if (error.type() != QSqlError::NoError)
            throw VxError(QStringLiteral("Errore nella lettura dei dati di ") + name() +
                          QStringLiteral(": ") + error.text());
        return false;
    }
    for (int c = 0; c < d->columns; ++c) {
        QVariant v = d->query->value(c);
        if (v.isNull())
            out[c] = QVariant();
        else
            out[c] = std::move(v);
    }
    return true;
}

int SqlDataSet::skipRows(int n) {
    int done = 0;
    while (done < n && d->query && d->query->next())
        ++done;
    return done;
}

void SqlDataSet::endWalk() {
    if (d->query) {
        d->query->finish();
        d->query.reset();
    }
}

int SqlDataSet::countRows() {
    if (!database_)
        return -1;
    QString inner = sql_.trimmed();
    while (inner.endsWith(QLatin1Char(';')))
        inner.chop(1);
    QSqlQuery q(QSqlDatabase::database(database_->connectionName(), false));
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT COUNT(*) FROM (") + inner +
                   QStringLiteral(") AS vx_count")))
        return -1;
    for (const auto& p : d->params) {
        const QVariant v = p.master ? p.master->fieldValue(p.masterField) : p.value;
        q.bindValue(QLatin1Char(':') + p.name, v);
    }
    if (!q.exec() || !q.next())
        return -1;
    bool ok = false;
    const qlonglong n = q.value(0).toLongLong(&ok);
    return ok && n >= 0 && n <= std::numeric_limits<int>::max() ? int(n) : -1;
}

// ---------------------------------------------------------------- TableDataSet

namespace {

QString quotedIdentifier(const QString& name) {
    QString inner = name;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// The parameter of a key restriction.
const QString kKeyParam = QStringLiteral("vxdetailkey");

} // namespace

void TableDataSet::setTableName(const QString& table) {
    table_ = table;
    restricted_ = false;
    setSql(QStringLiteral("SELECT * FROM ") + quotedIdentifier(table) +
           QStringLiteral(" ORDER BY 1"));
}

void TableDataSet::narrow(const QString& condition) {
    restricted_ = !condition.isEmpty();
    replaceSql(QStringLiteral("SELECT * FROM ") + quotedIdentifier(table_) +
               (restricted_ ? QStringLiteral(" WHERE ") + condition : QString()) +
               QStringLiteral(" ORDER BY 1"));
    requery();
}

bool TableDataSet::readColumnByRowId(
    const QString& column, const std::function<void(qint64 rowId, const QVariant& value)>& row) {
    if (!database() || database()->kind() != Database::Kind::Sqlite)
        return false;
    QSqlQuery q(QSqlDatabase::database(database()->connectionName(), false));
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT rowid, ") + quotedIdentifier(column) +
                QStringLiteral(" FROM ") + quotedIdentifier(table_)))
        return false;
    while (q.next())
        row(q.value(0).toLongLong(), q.value(1));
    if (q.lastError().type() != QSqlError::NoError)
        throw VxError(QStringLiteral("Errore nella lettura dei dati di ") + name() +
                      QStringLiteral(": ") + q.lastError().text());
    return true;
}

void TableDataSet::restrictToRowIds(const std::vector<qint64>& rowIds) {
    clearParams();
    if (rowIds.empty()) {
        narrow(QStringLiteral("0"));
        return;
    }
    QString list;
    list.reserve(qsizetype(rowIds.size()) * 8);
    for (const qint64 id : rowIds) {
        if (!list.isEmpty())
            list += QLatin1Char(',');
        list += QString::number(id);
    }
    narrow(QStringLiteral("rowid IN (") + list + QLatin1Char(')'));
}

void TableDataSet::restrictToKey(const QString& column, const QVariant& key, bool withNulls) {
    clearParams();
    setParam(kKeyParam, key);
    const QString c = quotedIdentifier(column);
    narrow(QStringLiteral("(") + c + QStringLiteral(" = :") + kKeyParam +
           (withNulls ? QStringLiteral(" OR ") + c + QStringLiteral(" IS NULL)")
                      : QStringLiteral(")")));
}

void TableDataSet::clearRestriction() {
    if (!restricted_)
        return;
    clearParams();
    narrow(QString());
}

std::vector<DataSet::Column> TableDataSet::startWalk() {
    // The column kinds come from the table's declarations (SqlDataSet).
    return SqlDataSet::startWalk();
}

// ---------------------------------------------------------------- DatabaseModule

DatabaseModule::~DatabaseModule() = default;

TableDataSet* DatabaseModule::table(const QString& name) const {
    for (const auto& t : tables_)
        if (t->name().compare(name, Qt::CaseInsensitive) == 0)
            return t.get();
    return nullptr;
}

std::unique_ptr<DatabaseModule> registerDatabaseModule(const QString& spec,
                                                       const QString& moduleName) {
    std::unique_ptr<DatabaseModule> m(new DatabaseModule);
    m->database_ = Database::open(spec);
    m->module_ = std::make_unique<Component>(nullptr, moduleName, ComponentKind::DataModule);
    m->module_->setClassName(QStringLiteral("TDataModule"));
    for (const QString& table : m->database_->tables()) {
        auto t = std::make_unique<TableDataSet>(m->module_.get());
        t->setName(table);
        t->setDatabase(m->database_.get());
        t->setTableName(table);
        m->tables_.push_back(std::move(t));
    }
    registerModule(m->module_.get());
    return m;
}

} // namespace vx
