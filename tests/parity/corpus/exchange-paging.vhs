# Export and import lists that page: the invoice type has thirty-two
# designs, ten to a page. Designs tagged on the first page, after a page
# down and at the bottom; the lists paged up, taken to the top, a line
# past the top, the thumb, the design there tagged again; the report types
# paged to types without designs and back; a new file written.
# Then the import of that file: the designs list paged down and up, the
# thumb (three designs, one page: nothing moves), a design imported under
# a new name.
# load: many-rows.json
run EXPORTDESIGNS
window EXPORTDESIGNS
press ?SelectFile
file "EXPORT1.TPS"
choose ?Types "Invoice"
press ?Tag
press ?Tag
scroll ?Designs pagedown
press ?Tag
scroll ?Designs bottom
press ?Tag
key Up ?Designs
dump
scroll ?Designs pageup
key Down ?Designs
scroll ?Designs top
key Up ?Designs
thumb ?Designs 50
press ?Tag
scroll ?Types pagedown
scroll ?Types down
expect ?DesignName Text ""
scroll ?Types top
choose ?Types "Invoice"
dump
press ?NewFile
expect ?Designs ItemIcons "CHECKOFF.ICO|CHECKOFF.ICO|CHECKOFF.ICO|CHECKOFF.ICO|CHECKOFF.ICO|CHECKOFF.ICO|CHECKOFF.ICO|CHECKOFF.ICO|CHECKOFF.ICO|CHECKOFF.ICO"
press ?Close
run IMPORTDESIGNS
file "EXPORT1.TPS"
window IMPORTDESIGNS
choose ?Types "Invoice"
scroll ?Designs pagedown
scroll ?Designs pageup
scroll ?Designs bottom
key Down ?Designs
thumb ?Designs 0
dump
choose ?Designs 3
type ?NewName "Imported variant"
press ?Import
dump
press ?Close
