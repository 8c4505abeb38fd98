#include "platform/secure_store_keychain.h"

#include <gtest/gtest.h>

namespace toravel {
namespace {

struct Row {
    const char *name;
    QKeychain::Error error;
    KeychainOutcome outcome;
};

void PrintTo(const Row &row, std::ostream *os)
{
    *os << row.name;
}

class KeychainOutcomeTest : public ::testing::TestWithParam<Row> { };

TEST_P(KeychainOutcomeTest, MapsTheErrorOfAJob)
{
    EXPECT_EQ(keychainOutcome(GetParam().error), GetParam().outcome);
}

// Only "not found" may ever read as an absent key: every failure of the store itself must
// leave the caller believing the key still exists.
INSTANTIATE_TEST_SUITE_P(AllErrors, KeychainOutcomeTest,
    ::testing::Values(Row { "success", QKeychain::NoError, KeychainOutcome::Done },
        Row { "notFoundIsNoItem", QKeychain::EntryNotFound, KeychainOutcome::NoItem },
        Row { "userRefusalIsDenied", QKeychain::AccessDeniedByUser, KeychainOutcome::Denied },
        Row { "lockedStoreIsUnavailable", QKeychain::AccessDenied, KeychainOutcome::Unavailable },
        Row {
            "noBackendIsUnavailable", QKeychain::NoBackendAvailable, KeychainOutcome::Unavailable },
        Row { "notImplementedIsUnavailable", QKeychain::NotImplemented,
            KeychainOutcome::Unavailable },
        Row { "unreachableServiceIsUnavailable", QKeychain::OtherError,
            KeychainOutcome::Unavailable },
        Row { "failedDeletionIsFailure", QKeychain::CouldNotDeleteEntry, KeychainOutcome::Failed }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace toravel
