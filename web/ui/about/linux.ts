// The open-source notices of the Linux build, written in when the bundle is made.
export default "__LUMISORIA_NOTICES__";
