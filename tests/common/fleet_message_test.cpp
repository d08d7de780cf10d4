/*
 * Checks the text messages exchanged per site, namely batches of readings, status and
 * acknowledgements, together with the topics and broker URLs they travel under. Encoders are
 * compared with literal text where the exact bytes matter, and decoders are fed both their own
 * output and handwritten text. Refusals are checked by return code, so each malformed example also
 * fixes which error is reported.
 */
#include "common/fleet_message.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace fleet;

TEST(FleetMessage, BatchRoundTripsAndReadsTheDocumentedBytes) {
  FleetBatch b{"north-1", 7, {{1798848000123456, 20001}, {1798848000143456, PERIOD_NONE}, {1798848000163457, 19999}}};
  // The header line carries the kind, site, batch number and count of readings; then comes one
  // line per reading. PERIOD_NONE is written as a dash instead of a number.
  std::string text = fleet_encode_batch(b);
  EXPECT_EQ(text,
            "tirva 1 readings north-1 7 3\n"
            "1798848000123456 20001\n"
            "1798848000143456 -\n"
            "1798848000163457 19999\n");
  FleetBatch back;
  ASSERT_EQ(fleet_decode_batch(text, back), FLEET_OK);
  EXPECT_EQ(back.site, "north-1");
  EXPECT_EQ(back.seq, 7u);
  EXPECT_EQ(back.readings, b.readings);

  // The batch is decoded into the object that still holds three readings, so a decode has to
  // replace old readings, not append to them.
  FleetBatch empty{"s", 1, {}};
  ASSERT_EQ(fleet_decode_batch(fleet_encode_batch(empty), back), FLEET_OK);
  EXPECT_TRUE(back.readings.empty());
}

TEST(FleetMessage, BatchesThatAreNotWhatTheySayAreRefused) {
  // The count must match the complete lines, and a last line without its newline is not complete.
  // Times must rise strictly, so 100 after 100 is refused just like 99 after 100. Periods 0 and
  // 65535 are both outside the accepted range. Fields are parted by exactly one space.
  struct Case {
    const char* text;
    int rc;
  } cases[] = {
      {"", FLEET_BAD_HEADER},
      {"tirva 1 readings s 1 1\n100 20000", FLEET_BAD_COUNT},  // cut short
      {"tirva 1 readings s 1 2\n100 20000\n", FLEET_BAD_COUNT},
      {"tirva 1 readings s 1 1\n100 20000\n200 20000\n", FLEET_BAD_COUNT},
      {"tirva 2 readings s 1 0\n", FLEET_BAD_VERSION},
      {"tirva 1 status s 1 0\n", FLEET_BAD_HEADER},
      {"tirva 1 readings a/b 1 0\n", FLEET_BAD_SITE},
      {"tirva 1 readings + 1 0\n", FLEET_BAD_SITE},
      {"tirva 1 readings s 0 0\n", FLEET_BAD_NUMBER},   // numbers start at 1
      {"tirva 1 readings s 01 0\n", FLEET_BAD_NUMBER},  // one spelling per number
      {"tirva 1 readings s 1 0 x\n", FLEET_BAD_NUMBER},
      {"tirva 1 readings s 1 1\n100 0\n", FLEET_BAD_NUMBER},
      {"tirva 1 readings s 1 1\n100 65535\n", FLEET_BAD_NUMBER},
      {"tirva 1 readings s 1 1\n-100 20000\n", FLEET_BAD_NUMBER},
      {"tirva 1 readings s 1 1\n100 2e4\n", FLEET_BAD_NUMBER},
      {"tirva 1 readings s 1 1\n100  20000\n", FLEET_BAD_LINE},
      {"tirva 1 readings s 1 1\n100 20000 1\n", FLEET_BAD_LINE},
      {"tirva 1 readings s 1 2\n100 20000\n100 20000\n", FLEET_NOT_IN_ORDER},
      {"tirva 1 readings s 1 2\n100 20000\n99 20000\n", FLEET_NOT_IN_ORDER},
      {"tirva 1 readings s 1 99999\n", FLEET_BAD_COUNT},
  };
  for (const Case& c : cases) {
    FleetBatch b;
    EXPECT_EQ(fleet_decode_batch(c.text, b), c.rc) << c.text;
  }
}

TEST(FleetMessage, StatusRoundTripsAndSkipsKeysItDoesNotKnow) {
  FleetStatus s{"b", true, 60, "sim", "Station B", "1.2", true, 1500};
  FleetStatus back;
  ASSERT_EQ(fleet_decode_status(fleet_encode_status(s), back), FLEET_OK);
  EXPECT_EQ(back, s);
  ASSERT_EQ(fleet_decode_status("tirva 1 status b\nstate offline\nlater_key x\n", back), FLEET_OK);
  EXPECT_FALSE(back.online);
  // The message gives no clock error, which reads as -1 even though the object was just filled
  // from another status.
  EXPECT_EQ(back.clockErrorUs, -1);
  EXPECT_EQ(fleet_decode_status("tirva 1 status b\nstate maybe\n", back), FLEET_BAD_LINE);
  EXPECT_EQ(fleet_decode_status("tirva 1 status b\nstation a\tb\n", back), FLEET_BAD_LINE);
  EXPECT_EQ(fleet_decode_status("tirva 1 status b\nnominal_hz -5\n", back), FLEET_BAD_NUMBER);
}

TEST(FleetMessage, AckNamesTheCommittedBatches) {
  FleetAck a{"c", {3, 4, 9}};
  EXPECT_EQ(fleet_encode_ack(a), "tirva 1 ack c 3 4 9\n");
  FleetAck back;
  ASSERT_EQ(fleet_decode_ack("tirva 1 ack c 3 4 9\n", back), FLEET_OK);
  EXPECT_EQ(back.seqs, a.seqs);
  // An acknowledgement has to name at least one batch, and 0 is refused because batch numbers
  // start at 1. Gaps such as 4 to 9 are fine.
  EXPECT_EQ(fleet_decode_ack("tirva 1 ack c\n", back), FLEET_BAD_COUNT);
  EXPECT_EQ(fleet_decode_ack("tirva 1 ack c 0\n", back), FLEET_BAD_NUMBER);
}

TEST(FleetMessage, TopicsSplitOnlyUnderTheirPrefix) {
  EXPECT_EQ(fleet_topic("grid/ce", "s1", "readings"), "grid/ce/s1/readings");
  std::string site, kind;
  ASSERT_TRUE(fleet_topic_split("grid/ce/s1/readings", "grid/ce", site, kind));
  EXPECT_EQ(site, "s1");
  EXPECT_EQ(kind, "readings");
  // In turn: the prefix text matches but not as a whole level, the kind is absent, there is a
  // level too many, the site is empty, and the topic is shorter than the prefix.
  for (const char* t : {"grid/cex/s1/readings", "grid/ce/s1", "grid/ce/s1/a/b", "grid/ce//readings", "grid"})
    EXPECT_FALSE(fleet_topic_split(t, "grid/ce", site, kind)) << t;
}

TEST(FleetMessage, UrlsNameBrokerAndPrefix) {
  // Without a port, mqtt takes 1883 and mqtts 8883; a given port must lie in 1 to 65535. The
  // brackets of an IPv6 address are dropped from the host. A prefix is required and may have no
  // empty level, wildcard or leading dollar sign, and a user name or password in the URL is
  // refused. The member defaults let rows for refused URLs stop after the code.
  struct Case {
    const char* text;
    int rc;
    bool tls = false;
    const char* host = "";
    int port = 0;
    const char* prefix = "";
  } cases[] = {
      {"mqtt://localhost/tirva", FLEET_OK, false, "localhost", 1883, "tirva"},
      {"mqtts://broker.example:9883/grid/ce", FLEET_OK, true, "broker.example", 9883, "grid/ce"},
      {"mqtts://h/p", FLEET_OK, true, "h", 8883, "p"},
      {"mqtt://[::1]:1884/p", FLEET_OK, false, "::1", 1884, "p"},
      {"http://h/p", FLEET_BAD_HEADER},
      {"mqtt://h", FLEET_BAD_LINE},
      {"mqtt://h/", FLEET_BAD_LINE},
      {"mqtt://h/a/", FLEET_BAD_LINE},
      {"mqtt://h/a//b", FLEET_BAD_LINE},
      {"mqtt://h/a/+", FLEET_BAD_LINE},
      {"mqtt://h/#", FLEET_BAD_LINE},
      {"mqtt://h/$SYS", FLEET_BAD_LINE},
      {"mqtt://user:secret@h/p", FLEET_BAD_LINE},
      {"mqtt://h:0/p", FLEET_BAD_NUMBER},
      {"mqtt://h:65536/p", FLEET_BAD_NUMBER},
      {"mqtt://h:x/p", FLEET_BAD_NUMBER},
      {"mqtt://:1883/p", FLEET_BAD_LINE},
  };
  for (const Case& c : cases) {
    FleetUrl u;
    ASSERT_EQ(fleet_url_parse(c.text, u), c.rc) << c.text;
    // After a refusal the parsed fields are not looked at, since those rows state no expected
    // values.
    if (c.rc != FLEET_OK) continue;
    EXPECT_EQ(u.tls, c.tls) << c.text;
    EXPECT_EQ(u.host, c.host) << c.text;
    EXPECT_EQ(u.port, c.port) << c.text;
    EXPECT_EQ(u.prefix, c.prefix) << c.text;
  }
}

}  // namespace
