// The simulation library has sources from here on; this keeps it non-empty until then.
namespace qv::sim { int library_anchor = 0; }
