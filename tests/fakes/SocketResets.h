#pragma once
// Whether a reset the peer sends after reading the request always reaches the client as a reset.
// Linux reports it every time; Wine, when the reset lands while its socket layer is between
// polls, at times reports the end of the stream instead (seen on a loaded machine), so a test
// there accepts either.
namespace orbitrove::testing {

bool ResetAlwaysSeenAsReset();

}  // namespace orbitrove::testing
