/*
 * Encodes a whole buffer of interleaved floats in one call and returns the finished Ogg stream as
 * bytes. Three header packets go out first; then sample blocks pass through analysis and bitrate
 * management into the Ogg stream, and put_page appends each page that comes out. The loop ends on
 * the page marked as end of stream, not when the samples run out.
 */
#include "audio/ogg_writer.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace qv::audio {

std::vector<uint8_t> encode_ogg(std::span<const float> samples, int rate, int channels, float quality, int serial,
                                const std::vector<std::string>& comments) {
    std::vector<uint8_t> bytes;
    if (channels < 1 || rate < 1) return bytes;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) {
        vorbis_info_clear(&vi);
        return bytes;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    for (const std::string& c : comments) vorbis_comment_add(&vc, c.c_str());
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);
    ogg_packet id, comment, books;
    vorbis_analysis_headerout(&vd, &vc, &id, &comment, &books);
    ogg_stream_packetin(&os, &id);
    ogg_stream_packetin(&os, &comment);
    ogg_stream_packetin(&os, &books);
    ogg_page og;
    auto put_page = [&] {
        bytes.insert(bytes.end(), og.header, og.header + og.header_len);
        bytes.insert(bytes.end(), og.body, og.body + og.body_len);
    };
    // The headers stand on pages of their own, as players expect.
    while (ogg_stream_flush(&os, &og) != 0) put_page();
    const auto ch = static_cast<std::size_t>(channels);
    // A trailing partial frame is dropped: 7 samples in 2 channels give 3 frames.
    const std::size_t frames = samples.size() / ch;
    std::size_t at = 0;
    bool eos = false;
    while (!eos) {
        const std::size_t n = std::min<std::size_t>(1024, frames - at);
        // Writing 0 frames tells libvorbis that the input has ended. It then releases its last
        // blocks and marks the final packet, which is what sets eos below. Empty input comes here
        // on the first pass.
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            // libvorbis takes one array per channel, so the interleaved input is split here.
            float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (std::size_t i = 0; i < n; ++i)
                for (std::size_t c = 0; c < ch; ++c) buf[c][i] = samples[(at + i) * ch + c];
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            at += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op) != 0) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og) != 0) {
                    put_page();
                    if (ogg_page_eos(&og) != 0) eos = true;
                }
            }
        }
    }
    // Torn down in reverse: the block and analysis state refer to vi, so vi goes last.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return bytes;
}

}  // namespace qv::audio
