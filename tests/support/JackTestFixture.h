#pragma once

#include "support/JackTestServer.h"

#include <gtest/gtest.h>

namespace testing_support
{
/** A test with a JACK server of its own. After a failure the logs of the server and of the
    instruments started on it are printed: they tell a lost reply from a silent instrument. */
struct OnPrivateJackServer : testing::Test
{
    void SetUp() override { ASSERT_TRUE (server.isRunning()) << "the JACK server did not start"; }

    void TearDown() override
    {
        if (HasFailure())
            server.printLogsWhenDone();
    }

    PrivateJackServer server;
};
} // namespace testing_support
