/*
 * Stores what a collector has received in PostgreSQL, in tables partitioned by UTC day. After
 * store_open, and store_migrate once, store_write puts one Inbox into one transaction: the
 * partitions, then the sites' status, then the readings. These are copied into the session's
 * temporary table hub_stage, from which SQL statements fill both reading tables, update the sites
 * and look for frequency drops. Any failure there ends in rollback, and since stored readings are
 * skipped by their key, the same Inbox can be written again. The connection, the days known to
 * have partitions and the last error are kept in Store.
 */
#include "hub/store.h"

#include <cstdio>
#include <ctime>
#include <cstring>
#include <string_view>

namespace hub {
namespace {

constexpr int64_t US_PER_DAY = 86400LL * 1000000;
constexpr int64_t MIGRATION_LOCK = 0x7469727661L;  // any collector migrating holds it
// Differs from MIGRATION_LOCK so that the two kinds of work do not queue on one key. Collectors
// sharing a database must agree on both values, or they no longer exclude each other.
constexpr int64_t PARTITION_LOCK = 0x7469727662L;
// Text, because it is pasted into FIND_DROPS. The comparison is strict: from 20000 us (50000 mHz),
// a period of 20020 us is a fall of 49.95 mHz and no hit, while 20021 us is about 52.4 mHz and
// counts.
constexpr const char* EVENT_DROP_MHZ = "50";   // a drop of more than this within a second
constexpr const char* EVENT_HOLD = "10 s";     // further drops this soon belong to the same event
// Measured from the previous drop, not from the first, so drops at 0 s, 1.5 s and 3 s form one
// event. The value is written into the view when the schema step runs; a database already migrated
// keeps its old gap until a new step replaces the view.
constexpr const char* EVENT_JOIN_GAP = "2 s";  // sites' drops this close are one event

// Schema steps; step i brings version i to i + 1.
const char* const MIGRATIONS[] = {
    R"(
CREATE TABLE readings (site text NOT NULL, utc timestamptz NOT NULL, period_us integer,
  PRIMARY KEY (site, utc)) PARTITION BY RANGE (utc);
CREATE TABLE readings_1s (site text NOT NULL, utc timestamptz NOT NULL, n integer NOT NULL,
  n_valid integer NOT NULL, sum_period_us bigint, min_period_us integer, max_period_us integer,
  PRIMARY KEY (site, utc)) PARTITION BY RANGE (utc);
CREATE TABLE sites (site text PRIMARY KEY, online boolean, nominal_hz double precision, source text,
  station text, version text, clock_synced boolean, clock_error_us bigint, status_at timestamptz,
  last_message timestamptz, last_utc timestamptz, last_period_us integer);
CREATE TABLE site_events (site text NOT NULL, utc timestamptz NOT NULL, drop_mhz integer NOT NULL,
  PRIMARY KEY (site, utc));
CREATE INDEX site_events_utc ON site_events (utc);
CREATE VIEW event_arrivals AS
  WITH marked AS (
    SELECT site, utc, drop_mhz,
      CASE WHEN utc - lag(utc) OVER (ORDER BY utc, site) <= interval '%JOIN%' THEN 0 ELSE 1 END AS starts
    FROM site_events),
  numbered AS (
    SELECT site, utc, drop_mhz, sum(starts) OVER (ORDER BY utc, site ROWS UNBOUNDED PRECEDING) AS event_no
    FROM marked)
  SELECT event_no, min(utc) OVER (PARTITION BY event_no) AS event_utc, site, utc, drop_mhz,
    row_number() OVER (PARTITION BY event_no ORDER BY utc, site) AS arrival
  FROM numbered;
)",
};

// The search goes on behind the inserted text, so a replacement that contains the pattern is not
// expanded again. The pattern must not be empty, or the loop would not end.
std::string replace_all(std::string s, std::string_view what, std::string_view with) {
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
    s.replace(at, what.size(), with);
  return s;
}

// libpq's messages end in a newline of their own.
std::string trimmed(std::string t) {
  while (!t.empty() && (t.back() == '\n' || t.back() == ' ')) t.pop_back();
  return t;
}

// Runs a statement that returns no rows; false with the error kept.
bool exec(Store& s, const std::string& sql) {
  // The string may hold several statements: PQexec stops at the first that fails and returns the
  // last result, so one status covers them all.
  PGresult* r = PQexec(s.conn, sql.c_str());
  ExecStatusType st = PQresultStatus(r);
  // Rows are accepted too, because taking an advisory lock is a SELECT; they are thrown away.
  bool ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
  if (!ok) s.error = trimmed(PQresultErrorMessage(r));
  PQclear(r);
  return ok;
}

// Returns false for its callers' convenience and leaves s.error as the failing step set it. On a
// dead connection no ROLLBACK is sent, as the server drops the open transaction itself.
bool rollback(Store& s) {
  // exec overwrites s.error if the ROLLBACK fails as well, which would hide the first cause.
  std::string keep = s.error;
  if (PQstatus(s.conn) == CONNECTION_OK) exec(s, "ROLLBACK");
  // A partition made in a transaction that did not commit is not there.
  s.partitionDays.clear();
  s.error = keep;
  return false;
}

// "2027-01-02" for a day number.
std::string day_text(int64_t day) {
  time_t t = time_t(day * 86400);
  struct tm tm;
  // UTC, not local time: the partition bounds are written with +00, and the two must agree on
  // where a day begins. Day 20820 gives 2027-01-02.
  gmtime_r(&t, &tm);
  char b[48];
  std::snprintf(b, sizeof b, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return b;
}

// Drops the dashes for use in a table name: 2027-01-02 becomes 20270102, as in readings_p20270102.
// The fixed positions rely on a year of four digits.
std::string day_suffix(int64_t day) {
  std::string d = day_text(day);
  return d.substr(0, 4) + d.substr(5, 2) + d.substr(8, 2);
}

// The day's partitions of both tables, made under a lock so that collectors starting a new
// day together do not trip over each other.
bool ensure_partition(Store& s, int64_t day) {
  // Spares the lock and the DDL for a day already handled in this session, which is the usual
  // case.
  if (s.partitionDays.count(day)) return true;
  // The upper bound of a range partition is exclusive, so using the next day's midnight leaves
  // neither a gap nor an overlap between days.
  std::string from = day_text(day), to = day_text(day + 1), suffix = day_suffix(day);
  // Transaction-level, so the lock is held until store_write commits or rolls back. A collector
  // that waited for it then finds the tables there and IF NOT EXISTS passes over them.
  std::string sql = "SELECT pg_advisory_xact_lock(" + std::to_string(PARTITION_LOCK) + ");";
  for (const char* table : {"readings", "readings_1s"})
    sql += std::string("CREATE TABLE IF NOT EXISTS ") + table + "_p" + suffix + " PARTITION OF " + table +
           " FOR VALUES FROM ('" + from + " 00:00:00+00') TO ('" + to + " 00:00:00+00');";
  if (!exec(s, sql)) return false;
  // Entered before the commit, which is why rollback has to clear the whole set.
  s.partitionDays.insert(day);
  return true;
}

// Loads the readings of all batches into hub_stage with COPY, one tab-separated line per reading.
// False leaves the transaction for the caller to roll back.
bool copy_stage(Store& s, const Inbox& in) {
  PGresult* start = PQexec(s.conn, "COPY hub_stage (site, utc_us, period_us, seq) FROM STDIN");
  bool copying = PQresultStatus(start) == PGRES_COPY_IN;
  if (!copying) s.error = PQresultErrorMessage(start);
  PQclear(start);
  if (!copying) return false;
  std::string buf;
  buf.reserve(1 << 16);
  char line[128];
  for (const fleet::FleetBatch& b : in.batches) {
    for (const fleet::FleetReading& r : b.readings) {
      // \N is COPY's notation for NULL: a reading without a period is stored as a row of its own
      // but stays out of count(period_us), the sum and the drop search.
      int n = r.periodUs == fleet::PERIOD_NONE
                  ? std::snprintf(line, sizeof line, "%s\t%lld\t\\N\t%llu\n", b.site.c_str(), (long long)r.utcUs,
                                  (unsigned long long)b.seq)
                  : std::snprintf(line, sizeof line, "%s\t%lld\t%d\t%llu\n", b.site.c_str(), (long long)r.utcUs,
                                  r.periodUs, (unsigned long long)b.seq);
      buf.append(line, size_t(n));
    }
    // Checked after each batch, not each reading, so a piece sent can exceed 64 KiB by up to one
    // batch.
    if (buf.size() > (1 << 16)) {
      if (PQputCopyData(s.conn, buf.data(), int(buf.size())) != 1) break;
      buf.clear();
    }
  }
  if (!buf.empty()) PQputCopyData(s.conn, buf.data(), int(buf.size()));
  // A null message ends the copy normally; a text here would make the server abort it.
  if (PQputCopyEnd(s.conn, nullptr) != 1) {
    s.error = trimmed(PQerrorMessage(s.conn));
    return false;
  }
  bool ok = true;
  // Whether the server accepted the rows is known only from these results, and they must be read
  // until null before the connection takes another command.
  while (PGresult* r = PQgetResult(s.conn)) {
    if (PQresultStatus(r) != PGRES_COMMAND_OK) {
      s.error = trimmed(PQresultErrorMessage(r));
      ok = false;
    }
    PQclear(r);
  }
  return ok;
}

// New readings go in; only the ones that were new count into their seconds, so a resent
// batch changes neither table.
const char* const INSERT_READINGS = R"(
WITH fresh AS (
  INSERT INTO readings (site, utc, period_us)
    SELECT site, timestamptz 'epoch' + utc_us * interval '1 microsecond', period_us FROM hub_stage
    ON CONFLICT DO NOTHING
    RETURNING site, utc, period_us)
INSERT INTO readings_1s AS o (site, utc, n, n_valid, sum_period_us, min_period_us, max_period_us)
  SELECT site, date_trunc('second', utc), count(*), count(period_us), sum(period_us), min(period_us), max(period_us)
  FROM fresh GROUP BY 1, 2
  ON CONFLICT (site, utc) DO UPDATE SET n = o.n + excluded.n, n_valid = o.n_valid + excluded.n_valid,
    sum_period_us = coalesce(o.sum_period_us, 0) + coalesce(excluded.sum_period_us, 0),
    min_period_us = least(o.min_period_us, excluded.min_period_us),
    max_period_us = greatest(o.max_period_us, excluded.max_period_us)
)";

// DISTINCT ON keeps the newest staged reading of each site, as ON CONFLICT DO UPDATE may not touch
// one row twice in a statement. A late batch with older readings moves last_message only: last_utc
// and last_period_us stay with the newer reading. Both right-hand sides see the row as it was
// before the update, so their order does not matter.
const char* const UPDATE_SITES = R"(
INSERT INTO sites AS o (site, last_message, last_utc, last_period_us)
  SELECT DISTINCT ON (site) site, now(), timestamptz 'epoch' + utc_us * interval '1 microsecond', period_us
  FROM hub_stage ORDER BY site, utc_us DESC
  ON CONFLICT (site) DO UPDATE SET last_message = excluded.last_message,
    last_period_us = CASE WHEN o.last_utc IS NULL OR excluded.last_utc >= o.last_utc
                     THEN excluded.last_period_us ELSE o.last_period_us END,
    last_utc = greatest(o.last_utc, excluded.last_utc)
)";

// Where the frequency has fallen by more than the event's drop below its highest value of
// the second before, the first such moment of a site is its event; the stored readings
// before this batch count, so a drop that spans two batches is found too.
const char* const FIND_DROPS = R"(
WITH span AS (
  SELECT site, timestamptz 'epoch' + min(utc_us) * interval '1 microsecond' AS lo,
         timestamptz 'epoch' + max(utc_us) * interval '1 microsecond' AS hi
  FROM hub_stage GROUP BY site),
near AS (
  SELECT s.site, r.utc, s.lo, 1e9::float8 / r.period_us AS mhz
  FROM span s CROSS JOIN LATERAL (  -- OFFSET 0: each site's range through the index, not a scan of the day
    SELECT utc, period_us FROM readings
    WHERE site = s.site AND utc >= s.lo - interval '1 s' AND utc <= s.hi AND period_us IS NOT NULL
    OFFSET 0) r),
topped AS (
  SELECT site, utc, lo, mhz,
    max(mhz) OVER (PARTITION BY site ORDER BY utc RANGE BETWEEN interval '1 s' PRECEDING AND CURRENT ROW) AS top
  FROM near),
hits AS (
  SELECT site, utc, top - mhz AS drop_mhz, lag(utc) OVER (PARTITION BY site ORDER BY utc) AS prev
  FROM topped WHERE top - mhz > %DROP% AND utc >= lo)
INSERT INTO site_events (site, utc, drop_mhz)
  SELECT site, utc, round(drop_mhz) FROM hits h
  WHERE (prev IS NULL OR utc - prev > interval '%HOLD%')
    AND NOT EXISTS (SELECT 1 FROM site_events e
                    WHERE e.site = h.site AND e.utc >= h.utc - interval '%HOLD%' AND e.utc < h.utc)
  ON CONFLICT DO NOTHING
)";

// Inserts or updates only the status columns of the site's row; UPDATE_SITES owns the last_
// columns, so neither overwrites the other's.
bool write_status(Store& s, const fleet::FleetStatus& st) {
  const char* sql =
      "INSERT INTO sites AS o (site, online, nominal_hz, source, station, version, clock_synced, clock_error_us, "
      "status_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, now()) ON CONFLICT (site) DO UPDATE SET "
      "online = excluded.online, nominal_hz = excluded.nominal_hz, source = excluded.source, "
      "station = excluded.station, version = excluded.version, clock_synced = excluded.clock_synced, "
      "clock_error_us = excluded.clock_error_us, status_at = excluded.status_at";
  std::string hz = std::to_string(st.nominalHz), err = std::to_string(st.clockErrorUs);
  // The order must match $1 to $8. A null pointer is passed as SQL NULL, which is how a negative
  // clock error is stored. The array only points into st, hz and err, which must outlive the call.
  const char* v[8] = {st.site.c_str(),
                      st.online ? "t" : "f",
                      hz.c_str(),
                      st.source.c_str(),
                      st.station.c_str(),
                      st.version.c_str(),
                      st.clockSynced ? "t" : "f",
                      st.clockErrorUs < 0 ? nullptr : err.c_str()};
  // Without given types the server takes them from the columns; all values travel as text.
  PGresult* r = PQexecParams(s.conn, sql, 8, nullptr, v, nullptr, nullptr, 0);
  bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
  if (!ok) s.error = PQresultErrorMessage(r);
  PQclear(r);
  return ok;
}

}  // namespace

// Rounds down on both sides of 1970, where plain division would put the last day of 1969 into day
// 0: -1 us gives -((1 + 86399999999) / 86400000000) = -1.
int64_t store_day_of(int64_t utcUs) {
  return utcUs >= 0 ? utcUs / US_PER_DAY : -((-utcUs + US_PER_DAY - 1) / US_PER_DAY);
}

int store_open(Store& s, const std::string& conninfo) {
  // Makes the call usable for reconnecting: the old connection is freed and the known days are
  // forgotten, as the next server may not have them.
  store_close(s);
  s.conn = PQconnectdb(conninfo.c_str());
  if (PQstatus(s.conn) != CONNECTION_OK) {
    s.error = trimmed(PQerrorMessage(s.conn));
    return STORE_FAILED;
  }
  // hub_stage belongs to the session, so it is made anew on each connection. ON COMMIT DELETE ROWS
  // empties it after each store_write; otherwise the next one would process old readings again.
  if (!exec(s,
            "SET TimeZone = 'UTC'; SET client_min_messages = warning; "
            "CREATE TEMP TABLE hub_stage (site text NOT NULL, utc_us bigint NOT NULL, period_us integer, "
            "seq bigint NOT NULL) ON COMMIT DELETE ROWS"))
    return STORE_FAILED;
  return STORE_OK;
}

// Can be called repeatedly or before any open, since conn is null then.
void store_close(Store& s) {
  if (s.conn) PQfinish(s.conn);
  s.conn = nullptr;
  s.partitionDays.clear();
}

// PQstatus reports what libpq last noticed, so a connection that has dropped shows up only after a
// command on it has failed.
bool store_ok(const Store& s) { return s.conn && PQstatus(s.conn) == CONNECTION_OK; }

int store_migrate(Store& s) {
  std::string lock = std::to_string(MIGRATION_LOCK);
  // The lock comes first and lasts until the transaction ends. A second collector waits here and
  // afterwards reads the version the first one left, so no step runs twice. A new database starts
  // with the single row 0.
  if (!exec(s, "BEGIN; SELECT pg_advisory_xact_lock(" + lock + "); " +
                   "CREATE TABLE IF NOT EXISTS hub_schema (version integer NOT NULL); " +
                   "INSERT INTO hub_schema SELECT 0 WHERE NOT EXISTS (SELECT 1 FROM hub_schema)"))
    return rollback(s), STORE_FAILED;
  PGresult* r = PQexec(s.conn, "SELECT version FROM hub_schema");
  int version = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 ? std::atoi(PQgetvalue(r, 0, 0)) : -1;
  PQclear(r);
  // -1 stands for a failed query or a row count other than one. A schema above SCHEMA_VERSION is
  // refused, as there are no steps that lead back from it.
  if (version < 0 || version > SCHEMA_VERSION) {
    s.error = version < 0 ? "cannot read the schema version" : "the schema is newer than this collector";
    return rollback(s), STORE_FAILED;
  }
  // MIGRATIONS needs exactly one entry per version up to SCHEMA_VERSION, since the version is the
  // index. All steps share the transaction, so a failure in a later one also undoes those before
  // it.
  for (; version < SCHEMA_VERSION; ++version) {
    std::string step = replace_all(MIGRATIONS[version], "%JOIN%", EVENT_JOIN_GAP);
    if (!exec(s, step) || !exec(s, "UPDATE hub_schema SET version = " + std::to_string(version + 1)))
      return rollback(s), STORE_FAILED;
  }
  return exec(s, "COMMIT") ? STORE_OK : STORE_FAILED;
}

int store_write(Store& s, const Inbox& in) {
  if (!exec(s, "BEGIN")) return rollback(s), STORE_FAILED;
  // Only the first and last reading of a batch are looked at, which relies on readings in time
  // order that touch at most two days. A batch from 23:59:59.9 to 00:00:00.4 yields both days; the
  // set removes repeats between batches.
  std::set<int64_t> days;
  for (const fleet::FleetBatch& b : in.batches) {
    if (b.readings.empty()) continue;
    days.insert(store_day_of(b.readings.front().utcUs));
    days.insert(store_day_of(b.readings.back().utcUs));
  }
  // Must precede the inserts: the tables have no default partition, so a row without its day's
  // partition is an error.
  for (int64_t d : days)
    if (!ensure_partition(s, d)) return rollback(s), STORE_FAILED;
  // Written in Inbox order, so of several statuses from one site the last one stands.
  for (const fleet::FleetStatus& st : in.statuses)
    if (!write_status(s, st)) return rollback(s), STORE_FAILED;
  // With statuses alone there is nothing to stage and the reading statements are skipped.
  if (in.readings > 0) {
    static const std::string drops =
        replace_all(replace_all(FIND_DROPS, "%DROP%", EVENT_DROP_MHZ), "%HOLD%", EVENT_HOLD);
    // The order matters: each statement reads hub_stage, and the drop search also needs this batch
    // already in readings, where it compares against the second before. The first failure skips
    // the rest.
    if (!copy_stage(s, in) || !exec(s, INSERT_READINGS) || !exec(s, UPDATE_SITES) || !exec(s, drops))
      return rollback(s), STORE_FAILED;
  }
  if (!exec(s, "COMMIT")) return rollback(s), STORE_FAILED;
  return STORE_OK;
}

}  // namespace hub
