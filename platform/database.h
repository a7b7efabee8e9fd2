#pragma once

// Database access for reports: a connection (Database) and a record cursor
// (DataSet) in the style of the classic desktop database components, over QtSql.
//
// Connections
//   Database::open(spec) takes either a file path (an SQLite database) or a
//   PostgreSQL URL:
//     postgresql://user[:password]@host[:port]/dbname
//     postgresql://user@/dbname?host=/path/to/socketdir   (Unix socket folder)
//   ":memory:" opens a private in-memory SQLite database. A PostgreSQL URL may
//   also name the socket folder as a percent-encoded host
//   (postgresql://user@%2Fpath%2Fto%2Fsocketdir/dbname).
//
// Cursor semantics (DataSet)
//   - After first() the cursor is on the first row; on an empty result eof()
//     and bof() are both true at once and recNo() is 0.
//   - next() on the last row sets eof() and leaves the cursor on that row, so
//     the fields still give the last record; prior() on the first row sets
//     bof() in the same way. Any successful move clears both flags.
//   - recNo() counts from 1; setRecNo() moves to that row (clamped to the
//     rows that exist).
//   - recordCount() works on every back end: it is known exactly once the walk
//     reached the end, otherwise it is asked of the server with a COUNT over
//     the query.
//
// Memory
//   A dataset walks its query with a forward-only QSqlQuery and keeps a
//   bounded window of recent rows (kRowWindow rows of QVariant values). next()
//   and prior() within the window cost nothing extra; moving before the window
//   re-runs the query and skips forward. Whole tables are never held in memory.
//
// Master/detail
//   A detail dataset is a query with named parameters (":id") whose values are
//   taken from fields of a master dataset:
//       detail.setSql("SELECT * FROM ordini WHERE cliente_id = :id ORDER BY 1");
//       detail.setMasterParam("id", &master, "id");
//   Whenever the master moves (first, next, prior, recNo, open, refresh) an
//   active detail is queried again with the master's current values and stands
//   on its first row, so a detail band walks only the current master record's
//   rows. A master at its end (or closed) gives null parameters.
//
// Data modules
//   registerDatabaseModule() opens a database and registers a data module
//   component (named "Dati" by default) in the process-wide component tree,
//   with one TableDataSet per table, named after the table, rows ordered by the
//   first column. Template dataset paths such as "Dati.clienti" then resolve.
//
// Field values come out as QVariant plus a FieldKind; conversion into the
// expression value type happens above this layer. Date-time values carry the
// stored wall-clock date and time: read them with date() and time(), not as
// instants (their time spec depends on the back end).
//
// Time zone: date-time values are converted in the local zone. The first
// Database::open sets TZ to ":/etc/localtime" when the host left TZ unset
// (the same zone, read once instead of once per value); open the first
// database before starting other threads.
//
// Only the thread that opened a database may use it and its datasets.

#include "platform/component.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QSqlField;

namespace vx {

class DataSet;
class Database;

// The kinds of field values a dataset delivers.
enum class FieldKind {
    Unknown,
    Integer,
    Float,
    Currency,
    DateTime,
    Boolean,
    String,
    Memo, // long text
    Blob, // binary data
};

// A field of a dataset. Field objects belong to their dataset and live as long
// as it does (also across close and reopen), so references held by variable
// bindings never dangle; while the dataset is closed, or when the field is no
// longer in the result, value() is null.
class Field {
public:
    Field(DataSet* dataSet, QString name) : dataSet_(dataSet), name_(std::move(name)) {}

    DataSet* dataSet() const { return dataSet_; }
    const QString& name() const { return name_; }
    FieldKind kind() const { return kind_; }
    // Memo and blob kinds: the values that text objects treat as large data.
    bool isBlob() const { return kind_ == FieldKind::Memo || kind_ == FieldKind::Blob; }
    // The column index in the current result, -1 when absent.
    int index() const { return index_; }

    QVariant value() const; // null (an invalid or null QVariant) for SQL NULL
    bool isNull() const;
    QString asString() const;
    QByteArray asBytes() const;

private:
    friend class DataSet;
    DataSet* dataSet_;
    QString name_;
    FieldKind kind_ = FieldKind::Unknown;
    int index_ = -1;
};

// What a dataset tells its listeners.
enum class DataSetEvent {
    Opened,
    Closed,
    Scrolled, // the current record changed (also after first/refresh)
    Destroyed,
};

// A record cursor. The base class holds the cursor logic over a row source;
// SqlDataSet and TableDataSet provide the queries.
class DataSet : public Component {
public:
    // Rows kept in memory around the cursor.
    static constexpr int kRowWindow = 2048;

    explicit DataSet(Component* owner = nullptr);
    ~DataSet() override;
    QString className() const override { return QStringLiteral("TDataSet"); }

    // Opening and closing. open() throws VxError with the database's message
    // when the query cannot run; the dataset then stays closed.
    bool active() const { return active_; }
    void setActive(bool on);
    void open();
    void close();

    // Navigation.
    void first();
    void last();
    void next();
    void prior();
    // Runs the query again and returns to the same record number (clamped).
    void refresh();
    // Runs the query again and stands on its first row; for a query whose
    // parameters or conditions changed while its columns stay the same. The
    // row buffer is kept, so this costs no more than the query itself.
    void requery();
    bool eof() const { return !active_ || eof_; }
    bool bof() const { return !active_ || bof_; }
    bool isEmpty() const;

    int recNo() const; // 1-based; 0 when closed or empty
    void setRecNo(int recNo);
    int recordCount() const; // 0 when closed

    // Bookmarks: an opaque position that gotoBookmark() returns to.
    using Bookmark = int;
    Bookmark bookmark() const { return recNo(); }
    void gotoBookmark(Bookmark b) { setRecNo(b); }

    // Fields of the current result (fieldCount() 0 while closed).
    int fieldCount() const { return int(activeFields_.size()); }
    Field* field(int index) const;
    // Case-insensitive lookup; nullptr when there is no such field.
    Field* findField(const QString& name) const;
    // Like findField, but also a field that was in an earlier result.
    QVariant fieldValue(const QString& name) const;
    QStringList fieldNames() const;

    // Data-aware controls: a nesting counter, as the host's grids would see it.
    bool controlsDisabled() const { return disableCount_ > 0; }
    void disableControls() { ++disableCount_; }
    void enableControls() {
        if (disableCount_ > 0)
            --disableCount_;
    }

    // Listeners (free notification and scrolling). The returned id removes it.
    using Listener = std::function<void(DataSet*, DataSetEvent)>;
    int addListener(Listener listener);
    void removeListener(int id);

    // Value of the current row's column (no bounds beyond the result: null).
    QVariant value(int column) const;

protected:
    // --- row source, provided by subclasses ---
    // Starts a forward-only walk from the first row; returns the column names
    // and kinds. Throws VxError on failure.
    struct Column {
        QString name;
        FieldKind kind;
    };
    virtual std::vector<Column> startWalk() = 0;
    // Fetches the next row of the walk into out[0..columns); false at the end
    // of the rows. NULL values are stored as an invalid QVariant.
    virtual bool fetchRow(QVariant* out) = 0;
    // Skips n rows of the walk without keeping them; returns how many were
    // actually skipped.
    virtual int skipRows(int n);
    // Ends the walk and frees the query.
    virtual void endWalk() = 0;
    // Counts the rows of the result without walking it; -1 when not possible.
    virtual int countRows() { return -1; }
    // Lets a subclass refine a field's kind after the columns are known.
    void setColumnKind(int column, FieldKind kind);

    void notify(DataSetEvent event);

private:
    bool moveTo(int index); // 0-based; false when the row does not exist
    bool loadRow(int index) const;
    void restartWalkAt(int index) const;
    void bindColumns(const std::vector<Column>& columns);
    const QVariant* rowCells(int index) const;

    bool active_ = false;
    bool eof_ = true;
    bool bof_ = true;
    int current_ = -1; // 0-based current row, -1 when none
    int disableCount_ = 0;

    // The window of rows [windowStart_, windowEnd_), a ring of kRowWindow rows.
    mutable std::vector<QVariant> cells_;
    mutable int windowStart_ = 0;
    mutable int windowEnd_ = 0;
    mutable int walkPos_ = 0;        // rows consumed by the walk so far
    mutable bool walkAtEnd_ = false; // the walk found the last row
    mutable int countCache_ = -1;
    int columnCount_ = 0;

    std::vector<std::unique_ptr<Field>> allFields_;
    std::vector<Field*> activeFields_;

    struct ListenerEntry {
        int id;
        Listener fn;
    };
    std::vector<ListenerEntry> listeners_;
    int nextListenerId_ = 1;
};

// A dataset over an SQL query, with named parameters (":name").
class SqlDataSet : public DataSet {
public:
    explicit SqlDataSet(Component* owner = nullptr);
    ~SqlDataSet() override;
    QString className() const override { return QStringLiteral("TQuery"); }

    Database* database() const { return database_; }
    void setDatabase(Database* database); // not owned; closes the dataset
    const QString& sql() const { return sql_; }
    void setSql(const QString& sql); // closes the dataset

    // Fixed parameter values.
    void setParam(const QString& name, const QVariant& value);
    // A parameter that takes the current value of a master field (master/detail,
    // see the header comment). The master must outlive this dataset or be
    // destroyed first (its destruction unlinks it).
    void setMasterParam(const QString& name, DataSet* master, const QString& masterField);
    void clearParams();
    // States the kind of a result column where the back end cannot tell it
    // (on SQLite a computed column or an expression has no declared type;
    // a column taken straight from a table gets the kind of its declaration,
    // as TableDataSet describes). Takes effect at the next open.
    void setFieldKind(const QString& field, FieldKind kind);

protected:
    std::vector<Column> startWalk() override;
    bool fetchRow(QVariant* out) override;
    int skipRows(int n) override;
    void endWalk() override;
    int countRows() override;
    // Another text for the same columns (the dataset stays as it is).
    void replaceSql(const QString& sql) { sql_ = sql; }

private:
    struct Impl;
    void masterEvent(DataSet* master, DataSetEvent event);
    FieldKind declaredKind(const QSqlField& field, FieldKind fallback);
    Database* database_ = nullptr;
    QString sql_;
    std::unique_ptr<Impl> d;
};

// A dataset over one table, its rows ordered by the first column.
//
// Master/detail without a query of the host's: the rows can be narrowed to
// a set of row ids, or to the rows whose column equals a key, and widened
// again; the rows keep the table's order, and an active dataset is queried
// again and stands on its first row. An index of a column by row id is read
// in one walk of the table (SQLite tables with row ids only).
// Column kinds follow the declared column types (on SQLite: names holding
// DATE or TIME are date-time, BOOL boolean, MONEY/CURRENCY/DECIMAL currency,
// MEMO/CLOB memo, BLOB/BINARY/IMAGE blob). On PostgreSQL every query knows
// its column types: numeric and money are currency, text memo, bytea blob.
class TableDataSet : public SqlDataSet {
public:
    explicit TableDataSet(Component* owner = nullptr) : SqlDataSet(owner) {}
    QString className() const override { return QStringLiteral("TTable"); }
    const QString& tableName() const { return table_; }
    void setTableName(const QString& table);

    // Calls `row` with each row's id and the value of `column` (null as an
    // invalid QVariant), in the table's order. False (and no call) when the
    // table has no row ids or no such column.
    bool readColumnByRowId(const QString& column,
                           const std::function<void(qint64 rowId, const QVariant& value)>& row);
    void restrictToRowIds(const std::vector<qint64>& rowIds);
    // The rows whose `column` equals `key`, and those where it is null when
    // `withNulls`; the key is bound as a parameter.
    void restrictToKey(const QString& column, const QVariant& key, bool withNulls);
    void clearRestriction();
    bool isRestricted() const { return restricted_; }

protected:
    std::vector<Column> startWalk() override;

private:
    void narrow(const QString& condition);
    QString table_;
    bool restricted_ = false;
};

// A database connection. Not copyable; datasets hold a plain pointer, so the
// connection must outlive them.
class Database {
public:
    enum class Kind { Sqlite, PostgreSql };

    enum class OpenMode { Existing, CreateIfMissing };
    // Opens a connection (see the header comment for the accepted forms).
    // An SQLite file must exist unless mode is CreateIfMissing. Throws VxError
    // with an Italian message when it cannot connect.
    static std::unique_ptr<Database> open(const QString& spec, OpenMode mode = OpenMode::Existing);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    Kind kind() const { return kind_; }
    // The QtSql connection name (for code in platform/ that needs QSqlDatabase).
    const QString& connectionName() const { return connection_; }
    // Runs a statement that returns no rows; throws VxError on failure.
    void exec(const QString& sql);
    // Runs a statement with positional parameters ("?") once per row of values.
    void execBatch(const QString& sql, const std::vector<std::vector<QVariant>>& rows);
    // User tables, sorted by name.
    QStringList tables() const;
    // An identifier quoted for SQL.
    QString quoteName(const QString& identifier) const;
    bool transaction();
    bool commit();

private:
    Database() = default;
    Kind kind_ = Kind::Sqlite;
    QString connection_;
};

// A data module over a database: the component registered in the global
// component tree, its table datasets, and the connection they use. Destroying
// it unregisters the module, frees the datasets and closes the connection.
class DatabaseModule {
public:
    ~DatabaseModule();
    Database& database() const { return *database_; }
    Component& module() const { return *module_; }
    // The table dataset of that name (case-insensitive), nullptr if none.
    TableDataSet* table(const QString& name) const;

private:
    friend std::unique_ptr<DatabaseModule> registerDatabaseModule(const QString&, const QString&);
    std::unique_ptr<Database> database_;
    std::unique_ptr<Component> module_;
    std::vector<std::unique_ptr<TableDataSet>> tables_;
};

// Opens the database named by spec and registers a data module named
// moduleName with one dataset per table. Throws VxError when the database
// cannot be opened.
std::unique_ptr<DatabaseModule>
registerDatabaseModule(const QString& spec, const QString& moduleName = QStringLiteral("Dati"));

} // namespace vx
