#pragma once
// Unpacked bytes into a staging file.
#include "fs/StagingFile.h"
#include "unpack/Sink.h"

namespace orbitrove::unpack {

class FileSink : public Sink {
public:
    explicit FileSink(fs::StagingFile& file) : file_(file) {}
    void write(const char* data, std::size_t size) override { file_.write(data, size); }

private:
    fs::StagingFile& file_;
};

}  // namespace orbitrove::unpack
