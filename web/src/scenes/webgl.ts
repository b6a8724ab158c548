// The one runner of every shader scene: a WebGL2 context, one full-screen
// triangle and the same uniforms for every fragment shader.
import { paletteHour } from "./helpers";
import type { SceneInstance, SceneOptions } from "./types";

const VERTEX_SHADER = `#version 300 es
in vec2 a_position;
void main() { gl_Position = vec4(a_position, 0.0, 1.0); }
`;

export const CONTEXT_ATTRIBUTES: WebGLContextAttributes = {
  alpha: false,
  antialias: false,
  powerPreference: "low-power",
};

function compile(gl: WebGL2RenderingContext, type: number, source: string): WebGLShader | null {
  const shader = gl.createShader(type);
  if (!shader) return null;
  gl.shaderSource(shader, source);
  gl.compileShader(shader);
  return shader;
}

const contexts = new WeakMap<HTMLCanvasElement, WebGL2RenderingContext>();

/** Releases a canvas's WebGL context at once instead of waiting for the browser's cap. */
export function releaseWebGl(canvas: HTMLCanvasElement): void {
  contexts.get(canvas)?.getExtension("WEBGL_lose_context")?.loseContext();
  contexts.delete(canvas);
}

export function startShaderScene(
  canvas: HTMLCanvasElement,
  options: SceneOptions,
  fragmentSource: string,
): SceneInstance | null {
  const gl = canvas.getContext("webgl2", CONTEXT_ATTRIBUTES);
  if (!gl) return null;
  contexts.set(canvas, gl);

  const vertex = compile(gl, gl.VERTEX_SHADER, VERTEX_SHADER);
  const fragment = compile(gl, gl.FRAGMENT_SHADER, fragmentSource);
  const program = gl.createProgram();
  const first = options.palette.colors[0] ?? [0, 0, 0];
  const giveUp = () => {
    if (!gl.isContextLost()) {
      for (const [name, shader] of [["vertex", vertex], ["fragment", fragment]] as const) {
        const log = shader ? gl.getShaderInfoLog(shader) : "";
        if (log) console.error(`The ${name} shader did not compile:`, log);
      }
      const linkLog = program ? gl.getProgramInfoLog(program) : "";
      if (linkLog) console.error("The shader program did not link:", linkLog);
    }
    if (program) gl.deleteProgram(program);
    if (vertex) gl.deleteShader(vertex);
    if (fragment) gl.deleteShader(fragment);
    // An opaque context shows black; leave the palette's first colour instead.
    gl.clearColor(first[0], first[1], first[2], 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    return null;
  };
  if (!vertex || !fragment || !program) return giveUp();
  gl.attachShader(program, vertex);
  gl.attachShader(program, fragment);
  gl.linkProgram(program);
  if (!gl.getProgramParameter(program, gl.LINK_STATUS)) return giveUp();
  gl.deleteShader(vertex);
  gl.deleteShader(fragment);

  const buffer = gl.createBuffer();
  gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
  gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 3, -1, -1, 3]), gl.STATIC_DRAW);
  gl.useProgram(program);
  const position = gl.getAttribLocation(program, "a_position");
  gl.enableVertexAttribArray(position);
  gl.vertexAttribPointer(position, 2, gl.FLOAT, false, 0, 0);

  const colors = new Float32Array(18);
  options.palette.colors.slice(0, 6).forEach((c, i) => colors.set(c, i * 3));
  const colorsLocation = gl.getUniformLocation(program, "u_c");
  if (colorsLocation) gl.uniform3fv(colorsLocation, colors.subarray(0, Math.min(6, options.palette.colors.length) * 3));
  const resolution = gl.getUniformLocation(program, "u_resolution");
  const time = gl.getUniformLocation(program, "u_time");
  const hour = gl.getUniformLocation(program, "u_hour");

  return {
    draw(frame) {
      gl.viewport(0, 0, frame.width, frame.height);
      gl.useProgram(program);
      gl.uniform2f(resolution, frame.width, frame.height);
      gl.uniform1f(time, frame.time);
      gl.uniform1f(hour, paletteHour(options.palette, frame.now));
      gl.drawArrays(gl.TRIANGLES, 0, 3);
    },
    dispose() {
      gl.deleteProgram(program);
      gl.deleteBuffer(buffer);
    },
  };
}
