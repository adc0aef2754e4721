export { Exporting, copyKey, type ExportingDeps, type ExportHost, type ExportSettings, type CopyStorage } from "./exporting";
export { exportOptions, roleFonts, boldOf, mayHaveOwnFaces, messageOf, type ExportLook, type FontFiles, type RoleFont } from "./options";
export { systemFaces } from "./regionFaces";
