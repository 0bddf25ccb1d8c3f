#pragma once
// Demo pictures of the service, drawn on demand. The same arguments always
// give the same bytes, so tests may compare what they fetch.
#include <cstdint>
#include <string>

// Makes the drawing possible in a process without a display (offscreen
// platform unless one is set). Call once from the main thread.
void init_image_drawing();

// Participant photo, JPEG.
std::string draw_participant_photo(const std::string &firstname, const std::string &lastname);

// Event file named `fileName` under the event's folder: logo, badge headers
// and footers, certificate templates, event QR code, e-signatures. PNG, or
// JPEG when the name ends in .jpg or .jpeg.
std::string draw_event_item(const std::string &eventCode, const std::string &eventName,
                            const std::string &subtitle, const std::string &fileName);
