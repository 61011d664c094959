// Keeps the library non-empty while its first readers and writers are written.
namespace lumvex::io_detail { int placeholder = 0; }
