/*
 * Parses and serialises IPv4 and IPv6 hosts. IPv4 takes one to four dot-separated parts in
 * decimal, octal (leading 0) or hex (0x), and the last part fills the remaining bytes.
 * ends_in_a_number tells the host parser whether to try IPv4 at all. IPv6 parsing fills eight
 * 16-bit pieces, handling "::" and a dotted IPv4 tail. Serialisation writes lowercase hex with the
 * first longest zero run compressed.
 */
#include "framework/url/ip_address.h"

#include <vector>

#include "framework/url/percent_encoding.h"

namespace fw::url_detail {

namespace {

// Larger than any value an address part may hold; parsing saturates here so
// a thousand-digit part can't overflow.
constexpr std::uint64_t kTooLarge = std::uint64_t{1} << 40;

// Always returns at least one part; "1..2." gives "1", "", "2" and an empty last part.
std::vector<std::string_view> split_on_dots(std::string_view input) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const auto dot = input.find('.', start);
    if (dot == std::string_view::npos) {
      parts.push_back(input.substr(start));
      return parts;
    }
    parts.push_back(input.substr(start, dot - start));
    start = dot + 1;
  }
}

// A letter counts only when its value is below the radix: 'a' is 10, so it is refused in decimal
// and octal, and '8' is refused in octal.
int digit_value(char c, int radix) {
  int value = -1;
  if (c >= '0' && c <= '9')
    value = c - '0';
  else if (c >= 'a' && c <= 'f')
    value = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F')
    value = c - 'A' + 10;
  return value < radix ? value : -1;
}

std::optional<std::uint64_t> parse_ipv4_number(std::string_view input) {
  if (input.empty()) return std::nullopt;
  int radix = 10;
  // "0x" switches to hex, and "0" followed by more characters switches to octal; a lone "0" stays
  // decimal. "0x" alone leaves no digits and parses as 0.
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    input.remove_prefix(2);
    radix = 16;
  } else if (input.size() >= 2 && input[0] == '0') {
    input.remove_prefix(1);
    radix = 8;
  }
  std::uint64_t value = 0;
  for (char c : input) {
    const int digit = digit_value(c, radix);
    if (digit < 0) return std::nullopt;
    value = value * radix + digit;
    // Capping at 2^40 keeps the value above every limit parse_ipv4 checks, so overlong parts still
    // fail there, and value * 16 cannot overflow.
    if (value > kTooLarge) value = kTooLarge;
  }
  return value;
}

bool is_ascii_digits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

bool ends_in_a_number(std::string_view input) {
  auto parts = split_on_dots(input);
  // A single trailing dot is dropped, so "1.2.3.4." still ends in a number; an empty input ends in
  // none.
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  if (!last.empty() && is_ascii_digits(last)) return true;
  return parse_ipv4_number(last).has_value();
}

std::optional<std::uint32_t> parse_ipv4(std::string_view input) {
  auto parts = split_on_dots(input);
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<std::uint64_t> numbers;
  for (auto part : parts) {
    auto number = parse_ipv4_number(part);
    if (!number) return std::nullopt;
    numbers.push_back(*number);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  // The last part holds the bytes the earlier parts leave. With two parts it must be below 2^24,
  // e.g. "10.65535" is 10.0.255.255.
  const std::uint64_t limit = std::uint64_t{1} << (8 * (5 - numbers.size()));
  if (numbers.back() >= limit) return std::nullopt;
  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    address += numbers[i] << (8 * (3 - i));
  }
  return static_cast<std::uint32_t>(address);
}

std::string serialize_ipv4(std::uint32_t address) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += std::to_string((address >> shift) & 0xFF);
    if (shift != 0) out.push_back('.');
  }
  return out;
}

namespace {

// Parses the dotted IPv4 tail of an IPv6 address into two pieces.
bool parse_ipv4_in_ipv6(std::u32string_view input, std::size_t& pointer, Ipv6Address& address,
                        int& piece_index) {
  // The tail needs two pieces, so it may start at piece 6 at most.
  if (piece_index > 6) return false;
  int numbers_seen = 0;
  while (pointer < input.size()) {
    if (numbers_seen > 0) {
      if (input[pointer] != '.' || numbers_seen >= 4) return false;
      ++pointer;
    }
    if (pointer >= input.size() || input[pointer] < '0' || input[pointer] > '9') return false;
    int piece = -1;
    while (pointer < input.size() && input[pointer] >= '0' && input[pointer] <= '9') {
      // A part starting with 0 may have no further digits, so "01" fails; each part stays within 0
      // to 255.
      const int number = static_cast<int>(input[pointer] - '0');
      if (piece == -1)
        piece = number;
      else if (piece == 0)
        return false;
      else
        piece = piece * 10 + number;
      if (piece > 255) return false;
      ++pointer;
    }
    // Two numbers form one 16-bit piece: 192 then 168 gives 0xC0A8. piece_index advances after the
    // second and fourth numbers.
    address[piece_index] = static_cast<std::uint16_t>(address[piece_index] * 0x100 + piece);
    ++numbers_seen;
    if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
  }
  return numbers_seen == 4;
}

int hex_digit(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  return static_cast<int>(c - 'A' + 10);
}

}  // namespace

std::optional<Ipv6Address> parse_ipv6(std::u32string_view input) {
  Ipv6Address address{};
  int piece_index = 0;
  int compress = -1;
  std::size_t pointer = 0;
  auto at = [&](std::size_t i) -> char32_t { return i < input.size() ? input[i] : 0xFFFFFFFF; };
  if (at(0) == ':') {
    if (at(1) != ':') return std::nullopt;
    pointer = 2;
    ++piece_index;
    compress = piece_index;
  }
  while (pointer < input.size()) {
    if (piece_index == 8) return std::nullopt;
    if (input[pointer] == ':') {
      if (compress != -1) return std::nullopt;
      ++pointer;
      ++piece_index;
      compress = piece_index;
      continue;
    }
    int value = 0;
    int length = 0;
    while (length < 4 && pointer < input.size() && is_ascii_hex_digit(input[pointer])) {
      value = value * 16 + hex_digit(input[pointer]);
      ++pointer;
      ++length;
    }
    // A '.' after hex digits means those digits were the first IPv4 part. The pointer is rewound
    // and the tail is parsed as dotted decimal.
    if (at(pointer) == '.') {
      if (length == 0) return std::nullopt;
      pointer -= length;
      if (!parse_ipv4_in_ipv6(input, pointer, address, piece_index)) return std::nullopt;
      break;
    }
    if (at(pointer) == ':') {
      ++pointer;
      if (pointer >= input.size()) return std::nullopt;
    } else if (pointer < input.size()) {
      return std::nullopt;
    }
    address[piece_index] = static_cast<std::uint16_t>(value);
    ++piece_index;
  }
  // Pieces after "::" are moved to the end. For "1::2" the 2 lands in piece 2 with compress 2, and
  // one swap moves it to piece 7, giving 1:0:0:0:0:0:0:2.
  if (compress != -1) {
    int swaps = piece_index - compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      std::swap(address[piece_index], address[compress + swaps - 1]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    return std::nullopt;
  }
  return address;
}

namespace {

// The first longest run of two or more zero pieces, or -1.
int compressed_run_start(const Ipv6Address& address) {
  int best_start = -1;
  // best_length starts at 1, so a single zero piece is never compressed; using ">" keeps the first
  // of equal runs.
  int best_length = 1;
  for (int i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < 8 && address[j] == 0) ++j;
    if (j - i > best_length) {
      best_start = i;
      best_length = j - i;
    }
    i = j;
  }
  return best_start;
}

}  // namespace

std::string serialize_ipv6(const Ipv6Address& address) {
  static constexpr char kHex[] = "0123456789abcdef";
  const int compress = compressed_run_start(address);
  std::string out;
  bool ignore_zero = false;
  for (int i = 0; i < 8; ++i) {
    if (ignore_zero && address[i] == 0) continue;
    ignore_zero = false;
    // The run writes "::" at the start, or ":" after the previous piece's separator; the run's
    // zeros are then skipped. Pieces 1,0,0,0,0,0,0,2 give "1::2".
    if (i == compress) {
      out += i == 0 ? "::" : ":";
      ignore_zero = true;
      continue;
    }
    bool started = false;
    // Leading zero nibbles are dropped, but shift 0 always writes a digit, so 0 prints as "0" and
    // 0x00ab as "ab".
    for (int shift = 12; shift >= 0; shift -= 4) {
      const int nibble = (address[i] >> shift) & 0xF;
      if (nibble != 0 || started || shift == 0) {
        out.push_back(kHex[nibble]);
        started = true;
      }
    }
    if (i != 7) out.push_back(':');
  }
  return out;
}

}  // namespace fw::url_detail
