/*
 * Opens the bytes in memory as an archive, read-only and with libzip's consistency checks, and
 * copies the entries out whole by index.
 */
#include "support/unzip.h"

#include <gtest/gtest.h>

#include <zip.h>

namespace toravel::test {

std::vector<std::pair<QString, QByteArray>> unzip(const QByteArray &archive)
{
    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves the buffer with the caller: libzip reads from `archive` itself, which must
    // outlive `zip`.
    zip_source_t *source
        = zip_source_buffer_create(archive.constData(), zip_uint64_t(archive.size()), 0, &error);
    EXPECT_NE(source, nullptr);
    zip_t *zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!zip) {
        ADD_FAILURE() << zip_error_strerror(&error);
        // The archive takes the source over only when the open succeeds, so after a failure it is
        // still ours to free.
        zip_source_free(source);
        return {};
    }
    std::vector<std::pair<QString, QByteArray>> entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        EXPECT_EQ(zip_stat_index(zip, zip_uint64_t(i), 0, &stat), 0);
        QByteArray bytes(qsizetype(stat.size), '\0');
        zip_file_t *file = zip_fopen_index(zip, zip_uint64_t(i), 0);
        EXPECT_EQ(zip_fread(file, bytes.data(), stat.size), zip_int64_t(stat.size));
        zip_fclose(file);
        entries.emplace_back(QString::fromUtf8(stat.name), bytes);
    }
    zip_discard(zip);
    return entries;
}

} // namespace toravel::test
